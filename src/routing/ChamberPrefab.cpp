// Prefab chamber storage: the project keys of a chamber system and its storage at an elevation:
// one chamber's stage scaled to the chamber count its rows, caps and headers amount to, plus the
// stone border around the field or less the walls along its perimeter.
#include "routing/ChamberPrefab.h"

#include <algorithm>
#include <cmath>

#include "project/FileNameValue.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Uunits.h"
#include "routing/Pond.h"

namespace {

// Chambers per row: the count over the rows, halves rounded to the even neighbour.
double ChambersPerRow(double chambers, int32_t rows) { return std::nearbyint(chambers / rows); }

}  // namespace

TInOutPair MaxPairs(const TInOutPair& a, const TInOutPair& b) {
  return {std::max(a.Inside, b.Inside), std::max(a.Outside, b.Outside)};
}

// Builds one stage on top of another, so a table accumulates from the bottom up and each stage
// carries the totals of the ones below it. Inside and outside are worked out side by side and
// never mix. Depth must not be less than the lower stage's, or the section would shrink.
TPrefabStage StageAbove(const TPrefabStage& below, double depth, const TInOutPair& width) {
  TPrefabStage stage;
  stage.Depth = depth;
  stage.Width = width;
  const double dz = depth - below.Depth;
  // From width 4 at depth 0 to width 2 at depth 1 the step is (2 + 4) / 2 * 1 = 3, and each side
  // gains hypot(1, 1), about 1.41, of perimeter.
  const TInOutPair step = (width + below.Width) / 2 * dz;
  stage.Section = below.Section + step;
  // The running maximum keeps the widest point seen so far, so a shape that narrows upward still
  // reports its full footprint.
  stage.MaxWidth = MaxPairs(width, below.MaxWidth);
  stage.Perimeter = below.Perimeter;
  const TInOutPair spread = (width - below.Width) / 2;
  // A step without area adds no perimeter. The inside therefore gains none while its width is
  // still zero, and neither does a jump in width at a single depth.
  if (step.Inside > 0) stage.Perimeter.Inside += 2 * std::hypot(dz, spread.Inside);
  if (step.Outside > 0) stage.Perimeter.Outside += 2 * std::hypot(dz, spread.Outside);
  return stage;
}

TChamberPrefab::TChamberPrefab(TPond* pond) : TChamber(pond, TChamberType::Prefab) {}

// ---- Keys ----

void TChamberPrefab::ReadFromList(TStringList& lines) {
  TChamber::ReadFromList(lines);
  // The fields below are filled directly, so the definition loaded for the former model has to be
  // dropped here; SetSize does this only for a different size.
  Invalidate();
  TakeFileValue(lines, "Length", *Project, TUnitType::Length, Length);
  TakeFileValue(lines, "RowAdjust", *Project, TUnitType::Length, RowAdjust);
  std::string value;
  TakeFileName(lines, "Model", Model);
  if (TakeKeyValue(lines, "HeaderCount", value)) HeaderCount = StrToInt(value);
  TakeFileValue(lines, "HeaderLength", *Project, TUnitType::Length, HeaderLength);
  if (TakeKeyValue(lines, "StackSize", value)) SetSize(Trim(value));
  if (TakeKeyValue(lines, "Size", value)) SetSize(Trim(value));
}

void TChamberPrefab::WriteToList(TStringList& lines) const {
  TChamber::WriteToList(lines);
  const auto length = [this](double value) { return Project->FormatFileValue(TUnitType::Length, false, value); };
  if (Length > 0) lines.push_back("Length=" + length(Length));
  // The adjustment counts once per row, so it has no effect without rows. It may be negative,
  // hence the test against zero rather than for a positive value.
  if (RowCount > 0 && RowAdjust != 0) lines.push_back("RowAdjust=" + length(RowAdjust));
  if (!Model.empty()) lines.push_back(FileNameLine("Model", Model));
  if (HeaderCount > 0 && HeaderLength > 0) {
    lines.push_back("HeaderCount=" + IntToStr(HeaderCount));
    lines.push_back("HeaderLength=" + length(HeaderLength));
  }
  if (!Size.empty()) lines.push_back("Size=" + Size);
}

void TChamberPrefab::Assign(const TChamber& source, bool notify) {
  TChamber::Assign(source, notify);
  // The cast is unchecked: the source must itself be a prefab chamber.
  const auto& prefab = static_cast<const TChamberPrefab&>(source);
  Pond->SetStringField(Model, prefab.Model, notify);
  Pond->SetFloatField(Length, prefab.Length, notify);
  Pond->SetFloatField(RowAdjust, prefab.RowAdjust, notify);
  Pond->SetFloatField(HeaderLength, prefab.HeaderLength, notify);
  Pond->SetIntField(HeaderCount, prefab.HeaderCount, notify);
  Pond->SetStringField(Size, prefab.Size, notify);
  Renamed = prefab.Renamed;
  // The definition is not copied; it is read again for the new model and size when next needed.
  Invalidate();
}

// ---- Texts ----

double TChamberPrefab::EffectiveLength() const { return Length > 0 ? Length : Def.Length.Outside; }

void TChamberPrefab::GetDescription(std::string& text) const {
  const_cast<TChamberPrefab*>(this)->StageCount();  // the file's length, when it reads
  text = TPondElement::GetDescription();
  const double length = EffectiveLength();
  // With no installed length set, both sides are the same field, so the exact comparison holds and
  // no length is appended.
  if (length != Def.Length.Outside)
    text += " @ " + Project->GetUnit("BoxDim").FormatValue(length, true) + " L";
}

std::string TChamberPrefab::SizeText() const { return Size.empty() ? std::string() : "  " + Size; }

std::string TChamberPrefab::CatalogText() const {
  std::string text = Def.Comment;
  if (!Def.Category.empty()) text += " [" + Def.Category + "]";
  if (Def.Hidden) text += " [Hidden]";
  if (Renamed) text += " [Renamed]";
  return text;
}

// ---- One chamber at an elevation ----

TPrefabStageData TChamberPrefab::SystemStageAt(double elevation) {
  TPrefabStageData r;
  const int count = StageCount();
  const double length = EffectiveLength();
  // The record returned here still has its defaults: all values zero and BelowBottom true. The
  // negated test also rejects a length that is not a number.
  if (count == 0 || !(length > 0)) return r;
  const double depth = elevation - Invert();
  // Finds the first stage strictly above the depth, which relies on stages sorted by rising depth.
  // A depth equal to a stage's counts as having reached that stage.
  const auto above = std::find_if(Def.Stages.begin(), Def.Stages.end(),
                                  [depth](const TPrefabStage& stage) { return stage.Depth > depth; });
  const int k = static_cast<int>(above - Def.Stages.begin());  // stages at or below the depth
  if (k == 0) return r;
  r.BelowBottom = false;
  if (k < count) {
    const TPrefabStage& a = Def.Stages[k - 1];
    const TPrefabStage& b = Def.Stages[k];
    // The divisor is positive because a lies at or below the depth and b strictly above it. Only
    // the width is interpolated; section and perimeter come from the partial trapezoid. Between
    // width 4 at depth 1 and width 2 at depth 3, depth 1.5 gives f = 0.25, width 3.5 and an added
    // section of 1.875.
    const double f = (depth - a.Depth) / (b.Depth - a.Depth);
    const TPrefabStage at = StageAbove(a, depth, a.Width + (b.Width - a.Width) * f);
    r.Width = at.Width;
    r.Section = at.Section;
    r.MaxWidth = at.MaxWidth;
    r.Perimeter = at.Perimeter;
  } else {
    // From the last stage upward the values stay constant, and AboveTop is already set at exactly
    // its depth.
    const TPrefabStage& last = Def.Stages.back();
    r.Width = last.Width;
    r.Section = last.Section;
    r.MaxWidth = last.MaxWidth;
    r.Perimeter = last.Perimeter;
    r.AboveTop = true;
  }
  // The inside length shrinks in proportion to the installed one: a definition of 7.5 inside and 8
  // outside, installed at 4, gives 3.75 inside.
  r.Length = {length * Def.Length.Inside / Def.Length.Outside, length};
  r.ScaledSection = r.Section * Def.StoreMult;
  const auto& [share1, share2] = Def.WallShares;
  if (Def.Pipe && (share1 > 0 || share2 > 0)) {
    // The pipe's wall, between the inside and outside sections, partly counts as inside storage.
    const double wall = r.ScaledSection.Outside - r.ScaledSection.Inside;
    // With sections 10 and 12 and shares 0.25 and 0.5, the wall of 2 leaves 10.5 inside and 11
    // outside. A second share of zero makes both 10.5, so no wall volume remains.
    r.ScaledSection.Inside += share1 * wall;
    r.ScaledSection.Outside = share2 == 0 ? r.ScaledSection.Inside : r.ScaledSection.Outside - share2 * wall;
  }
  r.Volume = r.ScaledSection * r.Length;
  r.PlanArea = r.Width * r.Length;
  r.MaxPlanArea = r.MaxWidth * r.Length;
  r.WettedArea = r.Perimeter * r.Length;
  return r;
}

TInOutPair TChamberPrefab::TopStageScaled() const {
  return Def.Stages.empty() ? TInOutPair{} : Def.Stages.back().Section * Def.StoreMult;
}

// Compares the full sections without loading the definition; an empty stage table gives false.
bool TChamberPrefab::HasOutsideStorage() const {
  const TInOutPair top = TopStageScaled();
  return top.Inside != top.Outside;
}

// ---- The system ----

double TChamberPrefab::ChamberCountEquivalent(double length) const {
  double rowAdjust = RowAdjust;
  const double topSection = TopStageScaled().Inside;
  // With a cap volume of 10 and a top section of 5, the two caps add 4 length units to each row.
  if (topSection > 0) rowAdjust += 2 * Def.CapVolume / topSection;  // two caps a row, as length
  // Extra length is turned into chambers and added to the actual count, StoreMult. For 30 chambers
  // of length 5 in 3 rows, each adjusted by 1, with 2 headers of 6, this is (3 + 12) / 5 + 30 =
  // 33. The length must be positive, which StageAt checks first.
  return (RowCount * rowAdjust + HeaderCount * HeaderLength) / length + StoreMult;
}

double TChamberPrefab::PerimeterWallVolume(double insideVolume) const {
  if (RowCount <= 0 || !(Def.PerimWall.Inside > 0 || Def.PerimWall.Outside > 0)) return 0;
  // The inside fraction applies to each chamber along the two long sides, the outside fraction to
  // both ends of each row. Thirty chambers in 3 rows with fractions 0.1 and 0.05 lose 2 + 0.3 =
  // 2.3 inside volumes.
  return (2 * ChambersPerRow(StoreMult, RowCount) * Def.PerimWall.Inside +
          2.0 * RowCount * Def.PerimWall.Outside) *
         insideVolume;
}

TBorderGeometry TChamberPrefab::BorderGeometry(const TInOutPair& volume) const {
  TBorderGeometry g;
  if (RowCount <= 0 || !(Def.Border.Inside > 0 || Def.Border.Outside > 0)) return g;
  g.CoreWidth = RowCount * Def.OverallWidth;
  // Only whole chambers count towards the length: 5 chambers in 2 rows make 2.5, which rounds to
  // 2.
  g.CoreLength = ChambersPerRow(StoreMult, RowCount) * Def.OverallLength;
  const double core = g.CoreWidth * g.CoreLength;
  if (!(core > 0)) return g;  // fewer chambers than half the rows: no field to border
  g.SystemWidth = g.CoreWidth + 2 * Def.Border.Inside;
  g.SystemLength = g.CoreLength + 2 * Def.Border.Outside;
  g.SystemArea = g.SystemWidth * g.SystemLength;
  g.Perimeter = 2 * (g.SystemWidth + g.SystemLength);
  g.Area = g.SystemArea - core;
  // The volume of all chambers is spread over the core and carried on to the border at the same
  // depth per area. A 10 x 10 core with a border of 1 has a border area of 44, so 10 chambers of
  // volume 5 give 10 * 5 * 44 / 100 = 22 before BorderMult.
  g.Volume = volume * (StoreMult * g.Area / core) * Def.BorderMult;
  g.Wall = g.Volume.Outside - g.Volume.Inside;
  return g;
}

void TChamberPrefab::StageAt(TStorageData& r, double elevation) {
  r = TStorageData{};
  // This call comes before the test below because it loads the definition which that test reads.
  const TPrefabStageData system = SystemStageAt(elevation);
  if (Def.Stages.empty() || !(EffectiveLength() > 0)) return;
  r.BelowBottom = system.BelowBottom;
  r.AboveTop = system.AboveTop;
  r.WallVolume = system.Volume.Outside - system.Volume.Inside;
  r.OuterVolume = system.Volume.Inside;
  // In this case SystemStageAt has made the outside section equal to the inside one, so the areas
  // are taken from the outside dimensions.
  const bool outsideAreas = Def.Pipe && Def.WallShares[0] > 0 && Def.WallShares[1] == 0;
  const auto side = [outsideAreas](const TInOutPair& pair) { return outsideAreas ? pair.Outside : pair.Inside; };
  r.SurfaceArea = side(system.PlanArea);
  r.HorizontalArea = side(system.MaxPlanArea);
  r.WettedArea = side(system.WettedArea);
  // The figures up to here belong to one chamber. Border and perimeter walls already cover the
  // whole field, so they must be added after the scaling.
  ScaleStage(r, ChamberCountEquivalent(EffectiveLength()));
  if (!Impervious) {
    // Rows side by side share their side walls.
    if (RowCount > 1) r.WettedArea = r.HorizontalArea + (r.WettedArea - r.HorizontalArea) / RowCount;
    // The sign selects what the ends are counted by: 2 with 30 chambers wets 60 end sections, -2
    // with 3 rows wets 6. The section used is the one before the storage multipliers.
    const int32_t ends = Def.WettedEnds;
    if (ends > 0) r.WettedArea += ends * system.Section.Inside * StoreMult;
    if (ends < 0) r.WettedArea += -ends * system.Section.Inside * RowCount;
  }
  const TBorderGeometry border = BorderGeometry(system.Volume);
  if (border.Area > 0) {
    r.OuterVolume += border.Volume.Outside;
    r.WallVolume += border.Wall;
    r.Storage += border.Volume.Inside * OpenSpace;
    if (!Impervious) {
      // An area that is zero stays zero, so the border adds none where the chambers have none.
      if (r.SurfaceArea > 0) r.SurfaceArea += border.Area;
      if (r.HorizontalArea > 0) r.HorizontalArea += border.Area;
      const double t = std::min(Def.Height.Inside, elevation - Invert());
      // Replaces the chambers' wetted area with the border's base plus its sides up to the inside
      // height. A system area of 144 and perimeter of 48 at depth 2 give 240; below the bottom it
      // is zero.
      r.WettedArea = t >= 0 ? t * border.Perimeter + border.SystemArea : 0;
    }
    // A field with a border takes no deduction for perimeter walls.
    return;
  }
  const double walls = PerimeterWallVolume(system.Volume.Inside);
  if (walls > 0) {
    r.WallVolume += walls;
    r.Storage -= walls * OpenSpace;
  }
}

double TChamberPrefab::Top() const {
  const_cast<TChamberPrefab*>(this)->StageCount();  // the definition gives the height
  return Invert() + Def.Height.Outside;
}

void TChamberPrefab::GetProfileExtents(TProfileExtents& extents) const {
  extents.fill(0);
  try {
    // Validation raises on a bad definition; the handler then clears everything, so no partly
    // filled extents are returned.
    const_cast<TChamberPrefab*>(this)->Validate();
    extents[0] = Def.OverallLength;
    extents[1] = Def.OverallWidth;
    extents[3] = Bottom();
    extents[4] = Top();
    extents[2] = extents[4] - extents[3];
  } catch (const Exception&) {
    extents.fill(0);
  }
  extents[6] = extents[0];
}

// ---- Description of the system ----

TInOutText TChamberPrefab::SystemDescription() {
  TInOutText lines;
  StageCount();
  const TPrefabStageData r = SystemStageAt(Top());
  const TProject& project = *Project;
  const TUnit& box = project.GetUnit("BoxDim");
  const TUnit& dim = project.GetUnit("ChambDim");
  const TUnit& volumeUnit = project.GetUnit("VolChamb");
  const TUnit& areaUnit = project.GetUnit("ChambArea");
  // Parts passed as zero are left out, which the overall size line uses to omit area and volume.
  const auto sizeLine = [&](double width, double height, double area, double length, double volume) {
    std::string text = dim.FormatValue(width, true) + "W x " + dim.FormatValue(height, true) + "H";
    if (area > 0) text += " => " + areaUnit.FormatValue(area, true);
    if (length > 0) text += " x " + box.FormatValue(length, true) + "L";
    if (volume > 0) text += " = " + volumeUnit.FormatValue(volume, true);
    return text;
  };
  const std::string inside = sizeLine(r.MaxWidth.Inside, Def.Rise, r.ScaledSection.Inside,
                                      r.Length.Inside, r.Volume.Inside);
  const std::string outside = sizeLine(r.MaxWidth.Outside, Def.Height.Outside,
                                       r.ScaledSection.Outside, r.Length.Outside, r.Volume.Outside);
  // The formatted texts are compared, so differences too small to show count as equal.
  if (inside != outside) {
    lines[0] = "Inside= " + inside;
    lines[1] = "Outside= " + outside;
  } else {
    lines[0] = "Effective Size= " + inside;
    lines[1] = "Overall Size= " + sizeLine(Def.OverallWidth, Def.OverallHeight, 0, Def.OverallLength, 0);
    if (Def.Overlap > 0) lines[1] += " with " + box.FormatValue(Def.Overlap, true) + " Overlap";
  }
  const std::string rows = IntToStr(RowCount);
  const double perimeterWalls = PerimeterWallVolume(r.Volume.Inside);
  // Only the first matching case gets a line: a row adjustment hides the perimeter wall line, and
  // either hides the plain chamber count.
  if (RowCount > 0 && RowAdjust != 0)
    lines[2] = "Row Length Adjustment= " + SignStr(RowAdjust) + box.FormatValue(std::fabs(RowAdjust), true) +
               " x " + areaUnit.FormatValue(r.ScaledSection.Inside, true) + " x " + rows + " rows";
  else if (perimeterWalls > 0)
    lines[6] = rows + " Rows adjusted for " + volumeUnit.FormatValue(perimeterWalls, true) + " perimeter wall";
  else if (RowCount > 1)
    lines[7] = FloatToStrG(std::nearbyint(StoreMult)) + " Chambers in " + rows + " Rows";
  if (RowCount > 0 && Def.CapVolume > 0)
    lines[3] = "Cap Storage= " + volumeUnit.FormatValue(Def.CapVolume, true) + " x 2 x " + rows +
               " rows = " + volumeUnit.FormatValue(2 * RowCount * Def.CapVolume, true);
  const TBorderGeometry border = BorderGeometry(r.Volume);
  if (border.Area > 0) {
    std::string widths = box.FormatValue(Def.Border.Inside, true);
    if (Def.Border.Outside != Def.Border.Inside) widths += " x " + box.FormatValue(Def.Border.Outside, true);
    lines[5] = box.FormatValue(border.CoreWidth, true) + " x " + box.FormatValue(border.CoreLength, true) +
               " Core + " + widths + " Border = " + box.FormatValue(border.SystemWidth, true) + " x " +
               box.FormatValue(border.SystemLength, true) + " System";
  }
  // A header is treated as a length of chamber, so its volume uses the scaled inside section.
  if (HeaderLength > 0 && HeaderCount > 0)
    lines[4] = box.FormatValue(HeaderLength, true) + " Header x " +
               areaUnit.FormatValue(r.ScaledSection.Inside, true) + "  x " + IntToStr(HeaderCount) +
               " = " + volumeUnit.FormatValue(HeaderCount * HeaderLength * r.ScaledSection.Inside, true) +
               " Inside";
  // Each kind of line has a fixed slot, and those that do not apply remain empty.
  return lines;
}
