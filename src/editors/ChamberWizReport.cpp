// The chamber-field wizard's report (layout, storage, quantities and costs) and its sketch (plan
// and section).
#include "editors/ChamberWiz.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "editors/ChamberPrefabSelect.h"
#include "platform/qt/QtServices.h"
#include "project/Gutils.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "routing/ChamberCalcs.h"
#include "routing/ChamberPrefab.h"

// Looks the unit up by key in the current project and lets it render the value, so report text
// follows the project's units. Callers pass raw model values and do their arithmetic before
// formatting.
std::string TChamberPrefabWiz1Form::Format(const char* unitKey, double value) const {
  const TUnit& unit = MyProject->GetUnit(unitKey);
  return unit.FormatCost(value, true);
}

// The sign is written separately from the magnitude, so zero and positive values carry an explicit
// plus: 0.5 gives "+" before the formatted 0.5, and -0.5 gives "-" before the same text.
std::string TChamberPrefabWiz1Form::Signed(const char* unitKey, double value) const {
  return (value >= 0 ? "+" : "-") + Format(unitKey, std::fabs(value));
}

// Computes the volumes that the report and the overfull check share, so both work from the same
// numbers. Without a chamber system the result stays as constructed, so callers that need real
// figures must have a system selected.
TChamberFieldStorage TChamberPrefabWiz1Form::FieldStorage() const {
  TChamberFieldStorage r;
  TChamberPrefab* system = System();
  if (system == nullptr) return r;
  const TChamberFieldValues& v = V;
  const TPrefabStageData top = system->SystemStageAt(system->Top());
  r.PerChamber = top.Volume;
  r.Section = top.ScaledSection;
  r.TopSection = system->TopStageScaled().Inside;
  // Everything made of chamber section is expressed as a count of whole chambers. With no
  // effective length there is nothing to divide by, and the plain chamber count stands.
  double equivalents = v.total;
  if (v.effLength > 0) {
    double adjusted = v.rowAdjust;
    // The two end caps of a row become extra row length by dividing their volume by the top
    // stage's inside section: caps of 3 over a section of 6 add 2 x 3 / 6 = 1 unit of length.
    if (r.TopSection > 0) adjusted += 2 * v.capVolume / r.TopSection;
    // Row adjustments and headers are lengths, so dividing by the effective length turns them into
    // chambers. With 20 chambers of length 8, 2 rows adjusted by 1 each and one header spanning
    // 14, this is (2 x 1 + 1 x 14) / 8 + 20 = 22.
    equivalents = (v.rows * adjusted + v.headers * v.rowSpan) / v.effLength + v.total;
  }
  r.Inside = r.PerChamber.Inside * equivalents;
  r.Outside = r.PerChamber.Outside * equivalents;
  r.Border = system->BorderGeometry(top.Volume);
  // The border is added after the scaling because it is a volume for the whole field, not one per
  // chamber.
  if (r.Border.Area > 0) {
    r.Inside += r.Border.Volume.Inside;
    r.Outside += r.Border.Volume.Outside;
  }
  // The perimeter wall takes up room within the chambers, so it reduces the inside volume and
  // leaves the outside displacement as it was.
  r.Wall = system->PerimeterWallVolume(r.PerChamber.Inside);
  if (r.Wall > 0) r.Inside -= r.Wall;
  r.Field = PrismatoidStage(v.sideZ, v.baseLength, v.baseWidth, v.fieldHeight, v.fieldHeight).OuterVolume;
  return r;
}

// The tolerance has a fixed part and a part relative to the field, so rounding in a large volume
// does not count as overfull. For a field of 1000 the limit is 1000 + 0.000001 + 0.000001.
bool TChamberFieldStorage::Overfull() const {
  // The pond refuses embedded storage beyond its host by more than 1e-6 (its "Error 730").
  return Outside > Field + 1e-6 + 1e-9 * Field;
}

// The base refresh has to come first: it settles the report text and the state of the OK button
// that this method then reads. The check can disable OK but does not enable it.
void TChamberPrefabWiz1Form::RefreshReport() {
  TPondWizForm::RefreshReport();
  if (!btnOK->isEnabled()) return;
  // A field that cannot hold its chambers would be refused by every calculation of the pond.
  const TChamberFieldStorage storage = FieldStorage();
  if (!storage.Overfull()) return;
  btnOK->setEnabled(false);
  // Model text breaks lines with a carriage return, which is turned into a newline for the Qt text
  // box. The leading break leaves an empty line between the report and this message.
  Report->appendPlainText(ModelTextToQt("\rThe field (" + Format("VolChamb", storage.Field) +
                                        ") is smaller than its chambers (" + Format("VolChamb", storage.Outside) +
                                        "): widen the row spacing or add stone.").replace('\r', '\n'));
}

// Builds the report from the values already worked out in V. The lengths, widths and heights after
// each equals sign are read from V rather than summed here, so a change to how V is calculated
// needs the matching change in the printed terms.
void TChamberPrefabWiz1Form::GetReportLines(TStringList& lines, bool forPrint) {
  TChamberPrefab* system = System();
  if (system == nullptr) return;
  const TChamberFieldValues& v = V;
  const auto blank = [&lines] { lines.emplace_back(); };
  // These separators are left out of the printed report, which keeps the dimension lines together;
  // blank() separates sections in both forms.
  const auto screenBlank = [&lines, forPrint] {
    if (!forPrint) lines.emplace_back();
  };
  const std::string& material = v.material;
  const std::string rowsText = Format("RowCount0", v.rows);

  // 1. The model.
  if (forPrint) {
    // The model description appears in print alone. Its first entry is written unconditionally,
    // while the others are skipped when empty and follow the order 1, 2, 6, 3 rather than their
    // index order.
    lines.push_back("Chamber Model = " + system->GetModelAndSize() + " (" + system->Def.Comment + ")");
    const TInOutText description = system->SystemDescription();
    lines.push_back(description[0]);
    for (int i : {1, 2, 6, 3})
      if (!Trim(description[i]).empty()) lines.push_back(description[i]);
    blank();
  }
  // 2. Row spacing.
  if (v.rows > 1 && (v.nesting > 0 || v.spacing > 0)) {
    // The terms mirror the pitch: chamber width less nesting plus spacing. A width of 4 with a
    // spacing of 0.5 reads as 4.5 centre to centre. A single row has no neighbour, so the line is
    // omitted for it.
    std::string line = Format("ChambDim", v.chamberWidth) + " Wide";
    if (v.nesting > 0) line += " - " + Format("Thick", v.nesting) + " Nesting";
    if (v.spacing > 0) line += " + " + Format("Thick", v.spacing) + " Spacing";
    lines.push_back(line + " = " + Format("BoxDim", v.pitch) + " C-C Row Spacing");
    blank();
  }
  // 3. Row and base length.
  const std::string adjustText = Signed("BoxAdj", v.rowAdjust) + " Row Adjustment";
  {
    // The row length is built up from chambers, adjustment, caps and headers, each shown when it
    // contributes. For example, 10 chambers of 7 with an adjustment of +1 read as a row length of
    // 71.
    std::string line = Format("RowCount0", v.perRow) + " Chambers/Row x " + Format("BoxDim", v.effLength) + " Long";
    if (v.rowAdjust != 0) line += " " + adjustText;
    if (v.capLength > 0) line += " +" + Format("BoxAdj", v.capLength) + " Cap Length x 2";
    if (v.headers > 0) line += " +" + Format("ChambDim", v.chamberWidth) + " Header x " + IntToStr(v.headers);
    line += " = " + Format("BoxDim", v.rowLength) + " Row Length";
    // The base length is given separately when border, stone or row offset adds to the row length.
    // Border and stone count at both ends, but the offset counts once, since alternate rows shift
    // in one direction.
    if (v.endStone > 0 || v.offsetTerm > 0 || v.endBorder > 0) {
      if (v.endBorder > 0) line += " +" + Format("Thick", v.endBorder) + " Border x 2";
      if (v.endStone > 0) line += " +" + Format("Thick", v.endStone) + " End " + material + " x 2";
      if (v.offsetTerm > 0) line += " +" + Format("BoxAdj", v.offsetTerm) + " Row Offset";
      line += " = " + Format("BoxDim", v.baseLength) + " Base Length";
    }
    lines.push_back(line);
    screenBlank();
  }
  // 4. Base width.
  {
    std::string line = rowsText + " Rows x " + Format("ChambDim", v.chamberWidth) + " Wide";
    // Nesting and spacing occur between rows, so they are multiplied by one less than the row
    // count: 4 rows have 3 gaps.
    const std::string between = IntToStr(v.rows - 1);
    if (v.rows > 1 && v.nesting > 0) line += " - " + Format("Thick", v.nesting) + " Nesting x " + between;
    if (v.rows > 1 && v.spacing > 0) line += " + " + Format("Thick", v.spacing) + " Spacing x " + between;
    if (v.sideBorder > 0) line += " + " + Format("Thick", v.sideBorder) + " Side Border x 2";
    if (v.sideStone > 0) line += " + " + Format("Thick", v.sideStone) + " Side " + material + " x 2";
    lines.push_back(line + " = " + Format("BoxDim", v.baseWidth) + " Base Width");
    screenBlank();
  }
  // 5. Height.
  {
    std::string line;
    // The base term carries its own trailing plus sign because it comes before the chamber height,
    // which is present in every case.
    if (v.base > 0) line += Format("Thick", v.base) + " " + material + " Base + ";
    line += Format("ChambDim", v.chamberHeight) + " Chamber Height";
    if (v.cover > 0) line += " + " + Format("Thick", v.cover) + " " + material + " Cover";
    lines.push_back(line + " = " + Format("BoxDim", v.fieldHeight) + " Field Height");
    blank();
  }
  // 6. Side slopes.
  if (v.flare > 0) {
    // The flare is the horizontal run of one sloping side, so it enters the top dimensions twice.
    // A side slope of 2 over a height of 3 gives a flare of 6 and a top 12 longer and wider than
    // the base.
    lines.push_back(Format("SideZ", v.sideZ) + " Side-Z x Height = " + Format("BoxDim", v.flare) + " Flare/Side");
    lines.push_back("Base Length + Flare x 2 = " + Format("BoxDim", v.topLength) + " Top Length");
    lines.push_back("Base Width + Flare x 2 = " + Format("BoxDim", v.topWidth) + " Top Width");
    blank();
  }
  // 7. Chamber storage.
  const TChamberFieldStorage storage = FieldStorage();
  const double sIn = storage.PerChamber.Inside, sOut = storage.PerChamber.Outside;
  const double aIn = storage.Section.Inside, aOut = storage.Section.Outside;
  const double inside = storage.Inside, outside = storage.Outside;
  const TBorderGeometry& border = storage.Border;
  const double wall = storage.Wall;
  if (wall > 0) {
    // PerimWall holds two fractions of a chamber's inside volume: its Inside member is used for
    // the sidewall, counted per chamber along a row, and its Outside member for the endwall,
    // counted per row. Both are doubled for the two opposite sides.
    lines.push_back(Format("VolChamb", sIn * system->Def.PerimWall.Inside) + " Sidewall x " + IntToStr(v.perRow) +
                    " x 2 + " + Format("VolChamb", sIn * system->Def.PerimWall.Outside) + " Endwall x " + rowsText +
                    " x 2 = " + Format("VolChamb", wall) + " Perimeter Wall");
    screenBlank();
  }
  // 8 and 9. Inside storage and displacement.
  const auto storageLine = [&](double perChamber, double section, double borderVolume, bool insideLine) {
    // A cap counts as chamber length of the top stage's inside section: each line shows what one
    // cap adds in its own section, so that its terms add up to its total.
    const double cap = storage.TopSection > 0 ? v.capVolume * section / storage.TopSection : 0;
    std::string line = IntToStr(v.total) + " Chambers x " + Format("VolChamb", perChamber);
    if (v.rowAdjust != 0)
      line += " " + adjustText + " x " + Format("ChambArea", section) + " x " + rowsText + " Rows";
    if (cap > 0) line += " + " + Format("VolChamb", cap) + " Cap Volume x 2 x " + rowsText + " Rows";
    if (v.headers > 0) {
      line += " + " + Format("BoxDim", v.rowSpan) + " Header x " + Format("ChambArea", section);
      if (v.headers > 1) line += " x " + IntToStr(v.headers);
    }
    // The inside line accepts a border volume of either sign and subtracts the perimeter wall. The
    // displacement line has no wall term, matching the way FieldStorage() totals the two.
    if (insideLine) {
      if (borderVolume != 0)
        line += std::string(" ") + (borderVolume >= 0 ? "+" : "-") + " " + Format("VolChamb", std::fabs(borderVolume)) + " Border";
      if (wall > 0) line += " - " + Format("VolChamb", wall) + " Perimeter wall";
      return line + " = " + Format("VolChamb", inside) + " Chamber Storage";
    }
    if (borderVolume > 0) line += " + " + Format("VolChamb", borderVolume) + " Border";
    return line + " = " + Format("VolChamb", outside) + " Displacement";
  };
  // The border volume is passed on under the same area test that FieldStorage() uses, so the
  // printed terms agree with the total.
  lines.push_back(storageLine(sIn, aIn, border.Area > 0 ? border.Volume.Inside : 0, true));
  // The displacement gets its own line when the chamber's outside volume differs from its inside
  // volume; otherwise the second line would repeat the chamber figures.
  if (sOut != sIn) {
    screenBlank();
    lines.push_back(storageLine(sOut, aOut, border.Area > 0 ? border.Volume.Outside : 0, false));
  }
  blank();
  // 10. The field and its stone.
  const double fieldVolume = storage.Field;
  // Stone fills what the chambers displace nothing of, so the outside volume is subtracted, not
  // the inside one. A field of 1000 with a displacement of 400 leaves 600 of stone, and voids of
  // 0.4 make that 240 of storage.
  const double stone = fieldVolume - outside;
  const double stoneStorage = stone * v.voids;
  // The small threshold keeps a rounding remainder from being reported as stone.
  if (stone > 0.001) {
    std::string line = Format("VolChamb", fieldVolume) + " Field - " + Format("VolChamb", outside) + " Chambers = " +
                       Format("VolChamb", stone) + " " + material;
    if (v.allowVoids || v.voids > 0)
      line += " x " + Format("OpenSpace", v.voids) + " Voids = " + Format("VolChamb", stoneStorage) + " " + material + " Storage";
    lines.push_back(line);
    blank();
  }
  // 11 to 13. Totals.
  const double totalStorage = stoneStorage + inside;
  {
    std::string line = "Chamber Storage";
    if (stoneStorage > 0.001) line += " + " + material + " Storage";
    line += " = " + Format("VolChamb", totalStorage);
    // The total is repeated in the larger unit when the two units have different factors; with
    // equal factors it would be the same number twice.
    if (MyProject->GetUnit("VolLarge").Factor() != MyProject->GetUnit("VolChamb").Factor())
      line += " = " + Format("VolLarge", totalStorage);
    lines.push_back(line);
  }
  // The test guards the division for a field without volume.
  if (fieldVolume > 0) lines.push_back("Overall Storage Efficiency = " + Format("OpenSpace", totalStorage / fieldVolume));
  lines.push_back("Overall System Size = " + Format("BoxDim", v.baseLength) + " x " + Format("BoxDim", v.baseWidth) +
                  " x " + Format("BoxDim", v.fieldHeight));
  // 14 to 16. Quantities and costs.
  const double chamberCost = v.total * v.costEach;
  const double excavationCost = fieldVolume * v.costExcav;
  const double stoneCost = stone * v.costStone;
  double running = excavationCost + stoneCost + chamberCost;
  // Without costs, the quantities are worth listing when earthwork uses a different unit from
  // chamber volumes, since the same figures have already appeared above in the chamber unit.
  if (v.showCosts || MyProject->GetUnit("VolEarth").Factor() != MyProject->GetUnit("VolChamb").Factor()) {
    blank();
    std::string line = IntToStr(v.total) + " Chambers";
    if (v.sideBorder > 0 || v.endBorder > 0) line += " (plus border)";
    if (v.showCosts) line += " @ " + Format("CostEach", v.costEach) + " = " + Format("Cost", chamberCost);
    lines.push_back(line);
    line = Format("VolEarth", fieldVolume) + " Field";
    if (v.showCosts) line += " Excavation @ " + Format("CostEarth", v.costExcav) + " = " + Format("Cost", excavationCost);
    lines.push_back(line);
    if (stone > 0.001) {
      line = Format("VolEarth", stone) + " " + material;
      if (v.showCosts) line += " @ " + Format("CostEarth", v.costStone) + " = " + Format("Cost", stoneCost);
      lines.push_back(line);
    }
  }
  for (int i = 0; i < FMaterials.Count(); ++i) {
    const TMatItem& item = FMaterials.GetItem(i);
    // An item without a quantity is listed by name alone, so it can serve as a plain remark.
    std::string line = item.Quantity > 0 ? FloatToStrG(item.Quantity) + " " + item.Name : item.Name;
    const double cost = item.Quantity * item.UnitCost;
    if (v.showCosts && cost > 0) line += " @ " + Format("Cost", item.UnitCost) + " = " + Format("Cost", cost);
    lines.push_back(line);
    // Material costs are added to the running total whether or not costs are displayed; the total
    // itself is printed on request.
    running += cost;
  }
  if (v.showCosts) lines.push_back("Total Cost = " + Format("Cost", running));
}

// Draws back to front, so each later shape covers the fill of the earlier ones. It returns without
// drawing when there is no system, no stage or no base area, which also keeps the world rectangle
// from being built on an empty field.
void TChamberPrefabWiz1Form::DrawSketch(TCanvas& canvas, const TRect& rect) {
  TChamberPrefab* system = System();
  const TChamberFieldValues& v = V;
  if (system == nullptr || system->StageCount() == 0 || v.baseWidth == 0 || v.baseLength == 0) return;
  // 1. Section on the left, plan on the right, one scale.
  const double gap = (v.topLength + v.fieldHeight) / 10;
  TUserCanvas user(canvas, rect);
  user.SetWorld({0, 0, v.topLength + v.fieldHeight + gap, v.topWidth}, true);
  const double planX = v.fieldHeight + gap;
  const auto planRect = [&](double x, double y, double length, double width) {
    user.Rectangle({planX + x, y, planX + x + length, y + width});
  };
  // 2. The excavation in plan.
  canvas.Pen = TPen{clBlack, std::max(1, static_cast<int>(std::lround(std::min(v.topLength, v.topWidth) * user.Scale / 100)))};
  canvas.Brush = TBrush{static_cast<TColor>(0xFFFFC0)};
  planRect(0, 0, v.topLength, v.topWidth);
  planRect(v.flare, v.flare, v.baseLength, v.baseWidth);
  // Each entry joins a corner of the top rectangle to the matching corner of the base, showing the
  // sloping sides. Without flare both ends coincide.
  const double corners[4][4] = {{0, 0, v.flare, v.flare},
                                {v.topLength, 0, v.flare + v.baseLength, v.flare},
                                {0, v.topWidth, v.flare, v.flare + v.baseWidth},
                                {v.topLength, v.topWidth, v.flare + v.baseLength, v.flare + v.baseWidth}};
  for (const auto& c : corners) user.Line({planX + c[0], c[1]}, {planX + c[2], c[3]});
  // 3. The chambers in plan.
  canvas.Pen = TPen{static_cast<TColor>(0xFF0000), 1};
  canvas.Brush = TBrush{static_cast<TColor>(0xFFFF00)};
  double x0 = v.flare + v.endStone, y0 = v.flare + v.sideStone;
  if (v.sideBorder > 0 || v.endBorder > 0) {
    // The border fills the base inside the stone. The chamber origin then moves in by the border,
    // after the rectangle has been drawn from the old origin.
    planRect(x0, y0, v.baseLength - 2 * v.endStone, v.baseWidth - 2 * v.sideStone);
    x0 += v.endBorder;
    y0 += v.sideBorder;
  }
  for (int r = 1; r <= v.rows; ++r) {
    const double y = y0 + (r - 1) * v.pitch;
    double x = x0;
    if (v.headers > 0) {
      // A header crosses all rows, so it is drawn once with the first row, yet every row has to
      // start beyond it.
      if (r == 1) planRect(x, y0, v.chamberWidth, v.rowSpan);
      x += v.chamberWidth;
    }
    if (r % 2 == 0) x += v.offsetTerm;
    if (v.capLength > 0) {
      // The ellipse is twice the cap length wide and is cut at its middle, so its left half forms
      // the opening cap. The position advances by one cap length, to the cut.
      const TRect cap = user.WorldRectToDevice({planX + x, y, planX + x + 2 * v.capLength, y + v.chamberWidth});
      canvas.Chord(cap, {cap.Left + cap.Width() / 2, cap.Bottom}, {cap.Left + cap.Width() / 2, cap.Top});
      x += v.capLength;
    }
    for (int c = 1; c <= v.perRow; ++c) {
      // The row adjustment is spread as the wizard specifies. For 5 chambers of 7 adjusted by 1,
      // splitting draws 7.5, 7, 7, 7 and 7.5, while not splitting draws four of 7 and a last one
      // of 8; both rows are 36 long. A lone chamber takes the whole adjustment.
      double length = v.effLength;
      if (v.perRow == 1)
        length += v.rowAdjust;
      else if (v.splitRowAdjust && (c == 1 || c == v.perRow))
        length += v.rowAdjust / 2;
      else if (!v.splitRowAdjust && c == v.perRow)
        length += v.rowAdjust;
      planRect(x, y, length, v.chamberWidth);
      x += length;
    }
    if (v.capLength > 0) {
      // This ellipse is centred on the end of the row, and the chord's end points are swapped
      // compared with the opening cap, which selects the right half.
      const TRect cap = user.WorldRectToDevice({planX + x - v.capLength, y, planX + x + v.capLength, y + v.chamberWidth});
      canvas.Chord(cap, {cap.Left + cap.Width() / 2, cap.Top}, {cap.Left + cap.Width() / 2, cap.Bottom});
      x += v.capLength;
    }
    // The far header is placed where the first row ended, so it has to come after that row's
    // chambers and closing cap.
    if (v.headers > 1 && r == 1) planRect(x, y0, v.chamberWidth, v.rowSpan);
  }
  // 4. The section: the excavation, then each row's chamber outline from its stages.
  canvas.Pen = TPen{clBlack, 1};
  canvas.Brush = TBrush{static_cast<TColor>(0xFFFFC0)};
  // The top edge of the field lies at zero with the full top width, and the base lies at the field
  // height, inset by the flare on both sides.
  canvas.Polygon({user.ToDevice(0, 0), user.ToDevice(v.fieldHeight, v.flare), user.ToDevice(v.fieldHeight, v.flare + v.baseWidth),
                  user.ToDevice(0, v.topWidth)});
  canvas.Pen = TPen{static_cast<TColor>(0xFF0000), 1};
  canvas.Brush = TBrush{static_cast<TColor>(0xFFFF00)};
  // The section is drawn lying down: height across (from the top at 0), width up the sketch.
  const double bottom = v.fieldHeight - v.base;
  double across = v.flare + v.sideStone;
  if (v.sideBorder > 0) {
    user.Rectangle({v.cover, across, bottom, across + v.baseWidth - 2 * v.sideStone});
    across += v.sideBorder;
  }
  if (v.headers > 0) user.Rectangle({bottom - v.chamberHeight, across, bottom, across + v.rowSpan});
  // A chamber's width is shared equally among v.stack outlines placed side by side. The lower
  // bound of 1 keeps the division valid.
  const double strip = v.chamberWidth / std::max(1, v.stack);
  for (int r = 0; r < v.rows; ++r) {
    const double left = across + r * v.pitch;
    std::vector<TPoint> outline;
    for (int s = 0; s < v.stack; ++s) {
      const double centre = left + (s + 0.5) * strip;
      std::vector<TPoint> up, down;
      for (int i = 0; i < system->StageCount(); ++i) {
        const TPrefabStage& stage = system->GetStage(i);
        // The stage width is limited to its strip so that neighbouring outlines do not overlap.
        // Depth is measured up from the chamber's foot, hence the subtraction from the bottom.
        const double half = std::min(stage.Width.Outside, strip) / 2;
        up.push_back(user.ToDevice(bottom - stage.Depth, centre - half));
        down.push_back(user.ToDevice(bottom - stage.Depth, centre + half));
      }
      // One edge is added in stage order and the other in reverse, so the points run around the
      // shape without crossing. The strips of a chamber join into one polygon.
      outline.insert(outline.end(), up.begin(), up.end());
      outline.insert(outline.end(), down.rbegin(), down.rend());
    }
    canvas.Polygon(outline);
  }
}
