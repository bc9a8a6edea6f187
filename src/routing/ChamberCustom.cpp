// Custom stage storage: a table of elevations giving surface areas (turned into volumes by a
// prismatic, pyramidal, conic or irregular law), incremental or cumulative storages.
#include "routing/Chambers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "project/ValueRanges.h"
#include "routing/Pond.h"

namespace {

// The value of an optional array at an index, or a default when the array is shorter.
double ValueAt(const TDynamicRealArray& values, std::size_t index, double defaultValue) {
  return index < values.size() ? values[index] : defaultValue;
}

double Interpolate(double low, double high, double fraction) { return low + (high - low) * fraction; }

std::string LineText(std::size_t row) { return IntToStr(static_cast<int64_t>(row) + 1); }

// Volume and wetted side area of the layer between two area rows by the pond shape's law.
struct TLayer {
  double Volume = 0;
  double WettedSide = 0;
};

TLayer ShapeLayer(TPondShape shape, const TChamberStage& lower, const TChamberStage& upper) {
  const double h = upper.Elev - lower.Elev;
  const double a1 = lower.Area;
  const double a2 = upper.Area;
  switch (shape) {
    case TPondShape::Prismatic: return {PrismVolume(a1, a2, h), PrismWettedArea(a1, a2, h)};
    case TPondShape::Pyramidal: return {PyramidVolume(a1, a2, h), PyramidWettedArea(a1, a2, h)};
    case TPondShape::Conic: return {ConeVolume(a1, a2, h), ConeWettedArea(a1, a2, h)};
    case TPondShape::Irregular:
      return {IrregularVolume(a1, a2, h), IrregularWettedArea(lower.Perim, upper.Perim, h)};
  }
  throw InternalError("Undefined custom storage shape");  // a byte out of range
}

// The surface area at a fraction of the layer's height by the shape's law; an irregular pond
// follows the conic law.
double ShapeAreaAt(TPondShape shape, double a1, double a2, double fraction) {
  switch (shape) {
    case TPondShape::Prismatic: return PrismAreaAt(a1, a2, fraction);
    case TPondShape::Pyramidal: return PyramidAreaAt(a1, a2, fraction);
    case TPondShape::Conic:
    case TPondShape::Irregular: return ConeAreaAt(a1, a2, fraction);
  }
  throw InternalError("Undefined custom storage shape");
}

}  // namespace

void TChamberStage::Assign(TPond& pond, const TChamberStage& source, bool notify) {
  pond.SetFloatField(Elev, source.Elev, notify);
  pond.SetFloatField(Area, source.Area, notify);
  pond.SetFloatField(IncStore, source.IncStore, notify);
  pond.SetFloatField(CumStore, source.CumStore, notify);
  pond.SetFloatField(OpenSpace, source.OpenSpace, notify);
  pond.SetFloatField(Perim, source.Perim, notify);
  pond.SetFloatField(CumWetted, source.CumWetted, notify);
  pond.SetFloatField(MaxArea, source.MaxArea, notify);
}

double TChamberCustom::Invert() const { return Stages.empty() ? 0 : Stages.front().Elev; }

void TChamberCustom::SetInvert(double value) {
  if (Stages.empty()) return;
  const double shift = value - Stages.front().Elev;
  if (shift == 0) return;
  for (TChamberStage& row : Stages) row.Elev += shift;
  Prepared = false;
}

double TChamberCustom::Top() const { return Stages.empty() ? 0 : Stages.back().Elev; }

// ---- Rows ----

void TChamberCustom::SetStageCount(int count) {
  Stages.resize(static_cast<std::size_t>(std::max(count, 0)));
  Prepared = false;
  Validated = false;
}

void TChamberCustom::SetStages(TStageType stageType, TPondShape shape,
                               const TDynamicRealArray& elevations,
                               const TDynamicRealArray& openSpaces,
                               const TDynamicRealArray& perimeters, const TDynamicRealArray& areas,
                               const TDynamicRealArray& cumStores,
                               const TDynamicRealArray& incStores, bool recalc) {
  StageType = stageType;
  Shape = shape;
  Recalc = recalc;
  Stages.assign(elevations.size(), TChamberStage{});
  for (std::size_t i = 0; i < Stages.size(); ++i) {
    TChamberStage& row = Stages[i];
    row.Elev = elevations[i];
    row.OpenSpace = ValueAt(openSpaces, i, 1);
    row.Perim = ValueAt(perimeters, i, 0);
    row.Area = ValueAt(areas, i, 0);
    row.CumStore = ValueAt(cumStores, i, 0);
    row.IncStore = ValueAt(incStores, i, 0);
  }
  Prepared = false;
  Validated = false;
}

// ---- File keys ----

void TChamberCustom::ReadFromList(TStringList& lines) {
  TChamber::ReadFromList(lines);
  std::string value;
  if (TakeKeyValue(lines, "Shape", value)) Shape = StrToPondShape(value);
  if (TakeKeyValue(lines, "Recalc", value)) Recalc = StrToBool(value);
  ReadSubSections(lines, "[STAGE]", [this](TStringList& stage) { ReadStage(stage); });
  Prepared = false;
  if (Stages.empty()) throw Exception("Custom storage data missing");
}

void TChamberCustom::ReadStage(TStringList& lines) {
  TChamberStage& row = Stages.emplace_back();
  const auto take = [&](const char* key, TUnitType type, TQuantity quantity, double& field) {
    return TakeRangedValue(lines, key, *Project, type, quantity, field);
  };
  take("Elev", TUnitType::Length, TQuantity::Elevation, row.Elev);
  if (take("IncStore", TUnitType::Volume, TQuantity::Volume, row.IncStore)) StageType = TStageType::IncStore;
  if (take("CumStore", TUnitType::Volume, TQuantity::Volume, row.CumStore)) StageType = TStageType::CumStore;
  if (take("Area", TUnitType::Area, TQuantity::Area, row.Area)) StageType = TStageType::Area;
  TakeRangedNumber(lines, "OpenSpace", TQuantity::Fraction, row.OpenSpace);
  take("Perim", TUnitType::Length, TQuantity::Length, row.Perim);
  CheckSectionEnd(lines, false);
}

void TChamberCustom::WriteToList(TStringList& lines) const {
  WriteElementLines(lines);
  if (GivesAreas() && Shape != TPondShape::Prismatic) lines.push_back("Shape=" + PondShapeToStr(Shape));
  if (Recalc) lines.push_back("Recalc=" + BoolToStr(true));
  auto fileValue = [this](TUnitType unit, double value) {
    return Project->FormatFileValue(unit, false, value);
  };
  for (const TChamberStage& row : Stages) {
    lines.push_back("[STAGE]");
    lines.push_back("Elev=" + fileValue(TUnitType::Length, row.Elev));
    switch (StageType) {
      case TStageType::Area: lines.push_back("Area=" + fileValue(TUnitType::Area, row.Area)); break;
      case TStageType::IncStore:
        lines.push_back("IncStore=" + fileValue(TUnitType::Volume, row.IncStore));
        break;
      case TStageType::CumStore:
        lines.push_back("CumStore=" + fileValue(TUnitType::Volume, row.CumStore));
        break;
    }
    if (row.OpenSpace != 1) lines.push_back("OpenSpace=" + FloatToStrG(row.OpenSpace));
    if (row.Perim != 0) lines.push_back("Perim=" + fileValue(TUnitType::Length, row.Perim));
  }
}

// ---- Validation ----

void TChamberCustom::Validate() {
  if (Validated) return;
  ValidateStages();
  TChamber::Validate();
}

void TChamberCustom::ValidateStages() const {
  if (Stages.size() < 2) throw Exception("At least 2 stages required");
  // Equal neighbouring elevations would leave a layer of no height to interpolate across.
  for (std::size_t i = 1; i < Stages.size(); ++i)
    if (!(Stages[i].Elev > Stages[i - 1].Elev))
      throw Exception("Elevation must increase in line " + LineText(i));
  switch (StageType) {
    case TStageType::Area:
      for (std::size_t i = 0; i < Stages.size(); ++i) {
        if (!(Stages[i].Area >= 0)) throw Exception("Area must be >=0 in line " + LineText(i));
        if (i > 0 && Stages[i].Area == 0 && Stages[i - 1].Area == 0)
          throw Exception("Area must be >0 in line # " + LineText(i));
      }
      return;
    case TStageType::IncStore:
      if (Stages.front().IncStore != 0) throw Exception("First storage value must be zero");
      for (std::size_t i = 1; i < Stages.size(); ++i)
        if (!(Stages[i].IncStore > 0)) throw Exception("Storage must be >0 in line " + LineText(i));
      return;
    case TStageType::CumStore:
      if (Stages.front().CumStore != 0) throw Exception("First storage value must be zero");
      for (std::size_t i = 1; i < Stages.size(); ++i)
        if (!(Stages[i].CumStore > Stages[i - 1].CumStore))
          throw Exception("Storage must increase in line " + LineText(i));
      return;
  }
  throw Exception("Unknown stage type");
}

// ---- Derived columns and stages ----

void TChamberCustom::Prepare() {
  if (Prepared) return;
  Prepared = true;
  if (Stages.empty()) return;
  TChamberStage& first = Stages.front();
  first.IncStore = 0;
  first.CumStore = 0;
  if (GivesAreas()) {
    // A prismatic pond has vertical sides and no wetted bottom of its own below the first row.
    first.CumWetted = Shape == TPondShape::Prismatic ? 0 : first.Area;
    first.MaxArea = first.Area;
  } else {
    first.CumWetted = 0;
    first.MaxArea = 0;
  }
  for (std::size_t i = 1; i < Stages.size(); ++i) DeriveRow(Stages[i - 1], Stages[i]);
}

void TChamberCustom::DeriveRow(const TChamberStage& previous, TChamberStage& row) const {
  switch (StageType) {
    case TStageType::IncStore:
      row.CumStore = previous.CumStore + row.IncStore;
      row.Area = row.CumWetted = row.MaxArea = 0;
      return;
    case TStageType::CumStore:
      row.IncStore = row.CumStore - previous.CumStore;
      row.Area = row.CumWetted = row.MaxArea = 0;
      return;
    case TStageType::Area: break;
  }
  const TLayer layer = ShapeLayer(Shape, previous, row);
  row.IncStore = layer.Volume * row.OpenSpace;
  row.CumStore = previous.CumStore + row.IncStore;
  row.CumWetted = previous.CumWetted + layer.WettedSide;
  row.MaxArea = std::max(row.Area, previous.MaxArea);
}

void TChamberCustom::StageAt(TStorageData& r, double elevation) {
  Prepare();
  r = TStorageData{};
  const auto upper = std::find_if(Stages.begin(), Stages.end(),
                                  [elevation](const TChamberStage& row) { return row.Elev > elevation; });
  const int upperRow = static_cast<int>(upper - Stages.begin());
  if (upperRow == StageCount() && !Stages.empty()) {
    const TChamberStage& last = Stages.back();
    r.SurfaceArea = last.Area;
    r.OuterVolume = last.CumStore;
    r.WettedArea = last.CumWetted;
    r.HorizontalArea = last.MaxArea;
    r.AboveTop = true;
    r.BelowBottom = false;
  } else if (upperRow > 0) {
    InterpolateStage(r, upperRow, elevation);
  }
  ScaleStage(r, -1);
}

bool TChamberCustom::LinearStorageRows(std::vector<double>& elevations,
                                       std::vector<double>& storages) {
  if (Stages.empty() || (GivesAreas() && Recalc)) return false;
  for (std::size_t i = 1; i < Stages.size(); ++i)
    if (!(Stages[i - 1].Elev < Stages[i].Elev)) return false;
  Prepare();
  elevations.clear();
  storages.clear();
  for (const TChamberStage& row : Stages) {
    elevations.push_back(row.Elev);
    storages.push_back(row.CumStore);
  }
  return true;
}

void TChamberCustom::InterpolateStage(TStorageData& r, int upperRow, double elevation) {
  const TChamberStage& p = Stages[upperRow - 1];
  const TChamberStage& q = Stages[upperRow];
  // q lies above the elevation and p does not, so the layer has a height.
  const double f = (elevation - p.Elev) / (q.Elev - p.Elev);
  r.BelowBottom = false;
  r.AboveTop = false;
  r.WallVolume = 0;
  if (!GivesAreas() || !Recalc) {
    r.SurfaceArea = Interpolate(p.Area, q.Area, f);
    r.OuterVolume = Interpolate(p.CumStore, q.CumStore, f);
    r.WettedArea = Interpolate(p.CumWetted, q.CumWetted, f);
    r.HorizontalArea = Interpolate(p.MaxArea, q.MaxArea, f);
    return;
  }
  TChamberStage scratch;
  scratch.Area = ShapeAreaAt(Shape, p.Area, q.Area, f);
  if (Shape == TPondShape::Irregular) scratch.Perim = Interpolate(p.Perim, q.Perim, f);
  scratch.Elev = elevation;
  scratch.OpenSpace = q.OpenSpace;
  DeriveRow(p, scratch);
  r.SurfaceArea = scratch.Area;
  r.OuterVolume = scratch.CumStore;
  r.WettedArea = scratch.CumWetted;
  r.HorizontalArea = scratch.MaxArea;
}

// ---- Questions and copies ----

void TChamberCustom::GetDescription(std::string& text) const {
  text = TPondElement::GetDescription();
  if (GivesAreas()) text += " (" + PondShapeToStr(Shape) + ")";
}

bool TChamberCustom::SupportsAreaType(TAreaType areaType) {
  if (areaType == TAreaType::Wetted && GivesAreas() && Shape == TPondShape::Prismatic) {
    // Asked while a run validates its devices: the note goes to the pond's messages rather than
    // a dialog, and the changed shape is the pond's data, to be saved.
    Shape = TPondShape::Conic;
    Prepared = false;  // the wetted areas must follow the new law
    Pond->AddMessage("[50] Hint: Custom storage shape changed from Prismatic to Conic to allow "
                     "calculation of wetted area");
    Pond->Changed(false, true, false);
  }
  switch (areaType) {
    case TAreaType::Surface:
    case TAreaType::Horizontal: return GivesAreas();
    case TAreaType::Wetted: return GivesAreas() && Shape != TPondShape::Prismatic;
  }
  return false;
}

bool TChamberCustom::HasNoStageVoids() const {
  return std::all_of(Stages.begin(), Stages.end(),
                     [](const TChamberStage& row) { return row.OpenSpace == 1; });
}

bool TChamberCustom::HasUniformVoids() const {
  if (Stages.empty()) return true;
  const double first = Stages.front().OpenSpace;
  return std::all_of(Stages.begin() + 1, Stages.end(),
                     [first](const TChamberStage& row) { return row.OpenSpace == first; });
}

void TChamberCustom::GetProfileExtents(TProfileExtents& extents) const {
  extents.fill(0);
  SetProfileHeights(extents);
  if (Stages.empty()) return;
  double largestArea = 0;
  for (std::size_t i = 1; i < Stages.size(); ++i) {
    const TChamberStage& row = Stages[i];
    const double height = row.Elev - Stages[i - 1].Elev;
    double area = 0;
    if (GivesAreas())
      area = row.Area;
    else if (height > 0)  // a table not yet validated may repeat an elevation
      area = (StageType == TStageType::IncStore ? row.IncStore
                                                : row.CumStore - Stages[i - 1].CumStore) / height;
    largestArea = std::max(largestArea, area);
  }
  extents[0] = std::sqrt(largestArea * StoreMult / std::numbers::pi);
  extents[1] = extents[0];
  extents[6] = extents[0];
}

void TChamberCustom::Assign(const TChamber& source, bool notify) {
  TChamber::Assign(source, notify);
  const auto& from = static_cast<const TChamberCustom&>(source);
  if (notify && (StageType != from.StageType || Shape != from.Shape ||
                 StageCount() != from.StageCount() || Recalc != from.Recalc))
    Pond->Changed(false, true, true);
  Recalc = from.Recalc;
  StageType = from.StageType;
  Shape = from.Shape;
  SetStageCount(from.StageCount());
  for (std::size_t i = 0; i < Stages.size(); ++i) Stages[i].Assign(*Pond, from.Stages[i], notify);
  Prepared = false;
}
