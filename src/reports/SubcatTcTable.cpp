// The subcatchment summary's time-of-concentration table: one row per flow segment with its
// travel time, length, slope, velocity and capacity, the method and the segment's own data, and
// the total with the minimum Tc when the project raised the sum to it.
#include <algorithm>

#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Uunits.h"
#include "reports/OutSum.h"
#include "reports/SubcatReport.h"
#include "reports/SummaryColumns.h"
#include "routing/PipeUtils.h"
#include "runoff/Subcat.h"
#include "runoff/Tc.h"

namespace {

// Measures the columns from their headings, units and sample values before any text is written,
// then writes a row of right-aligned figures and a bold description for each segment.
// WriteTcDetails follows each row with up to two lines at the description's x. The enumerators
// index the titles, the units and the columns alike, so their order must match both arrays and the
// order in which the columns are added. A line stays open until a write passes the new-line flag,
// so the last write of each row has to carry it.
enum TTcColumn : int { tcTime, tcLength, tcSlope, tcVelocity, tcCapacity, tcColumnCount };

// Guards the cast to TTc2 in the row loop: static_cast checks nothing, so a method may be listed
// here only if its segments are TTc2 objects.
bool IsChannel(TTcMethod method) {
  return method == TTcMethod::Channel || method == TTcMethod::Pipe ||
         method == TTcMethod::Parabol || method == TTcMethod::Trap;
}

// The unit row of a column: minutes shortened so that the column stays narrow.
std::string UnitRow(const TUnit& unit) {
  std::string label = unit.LongLabel();
  if (label == "minutes") label = "min";
  return "(" + label + ")";
}

}  // namespace

void TSubcatReportForm::WriteTcTable(TOutSum& out) {
  TSubcat& subcat = Subcat();
  const int count = subcat.TcCount();
  if (count == 0) return;
  out.EndParagraph();
  // Two lines for each segment plus three for the two heading lines and the total: 3 segments ask
  // for 9.
  out.EnsureLines(2 * count + 3, 2);
  const int gap = out.Canvas->TextWidth("xx");
  const char* const titles[tcColumnCount] = {"Tc", "Length", "Slope", "Velocity", "Capacity"};
  const TUnit* units[tcColumnCount] = {&Unit("Tc"), &Unit("SubcatLen"), &Unit("SlopeA"),
                                       &Unit("FlowVel"), &Unit("ReachFlow")};
  TSummaryColumns columns(out);
  // The gap becomes part of a column's width and, as text is right-aligned, shows on its left.
  // With texts 40 and 50 wide and a gap of 10, the right edges fall at 40 and 100.
  for (int i = 0; i < tcColumnCount; ++i)
    columns.Add({titles[i], UnitRow(*units[i]), units[i]->FormatMaxSample(false)},
                i == 0 ? 0 : gap);
  const int descriptionX = columns.End() + gap;
  // The titles leave the line open; the description heading ends it. The unit row has no such
  // heading, so its last column does.
  for (int i = 0; i < tcColumnCount; ++i) columns.WriteRight(i, titles[i]);
  WriteAtX(out, "Description", descriptionX, TOutSum::wmLeft, true);
  for (int i = 0; i < tcColumnCount; ++i)
    columns.WriteRight(i, UnitRow(*units[i]), i == tcColumnCount - 1);
  out.WriteRule(0);

  for (int s = 0; s < count; ++s) {
    TTc0& segment = subcat.GetTc(s);
    const double time = segment.TravelTime();
    columns.WriteRight(tcTime, units[tcTime]->FormatValue(time, false));
    // A length or slope of zero leaves its cell blank instead of printing 0.
    if (segment.Length > 0)
      columns.WriteRight(tcLength, units[tcLength]->FormatValue(segment.Length, false));
    if (segment.Slope > 0)
      columns.WriteRight(tcSlope, units[tcSlope]->FormatValue(segment.Slope, false));
    // The time test also prevents a division by zero. A length of 300 over a time of 150 gives 2.
    if (segment.Length > 0 && time > 0)
      columns.WriteRight(tcVelocity, units[tcVelocity]->FormatValue(segment.Length / time, false));
    if (IsChannel(segment.Method))
      columns.WriteRight(tcCapacity, units[tcCapacity]->FormatValue(
                                         static_cast<TTc2&>(segment).Capacity, false));
    // Bold stays set on the page's font until cleared, so it is switched off before the details
    // are written.
    SetSummaryBold(out, true);
    WriteAtX(out, TcMethodToLongStr(segment.Method) + ", " + segment.Desc, descriptionX,
             TOutSum::wmLeft, true);
    SetSummaryBold(out, false);
    WriteTcDetails(out, segment, descriptionX);
  }

  const TcResult total = subcat.ComputeTc();
  // The total of a single segment would only repeat its row, so it appears then only if the
  // minimum was applied.
  if (count > 1 || total.MinimumApplied) {
    out.WriteRule(0);
    // The column shows the plain sum even when the minimum applies: with a sum of 3 raised to 5, 3
    // stands here and 5 in the text.
    columns.WriteRight(tcTime, units[tcTime]->FormatValue(total.Sum, false));
    columns.WriteRight(tcLength, units[tcLength]->FormatValue(subcat.FlowLength(), false));
    std::string text = "Total";
    if (total.MinimumApplied)
      text += ",  Increased to minimum Tc = " + units[tcTime]->FormatValue(total.Tc, true);
    // Starts right after the length, over the slope, velocity and capacity columns, which the
    // total leaves empty.
    WriteAtX(out, text, columns.Right(tcLength) + gap, TOutSum::wmLeft, true);
  }
}

// The switch builds one line of text, and two flags decide whether and where Manning's n joins it.
// Each cast relies on Method matching the segment's real class.
void TSubcatReportForm::WriteTcDetails(TOutSum& out, TTc0& segment, int descriptionX) {
  const auto unit = [this](const char* name, double value, bool label = true) {
    return Unit(name).FormatValue(value, label);
  };
  std::string line;
  bool manning = false;
  bool manningOwnLine = false;
  switch (segment.Method) {
    case TTcMethod::Direct:
      break;
    case TTcMethod::Lag: {
      const auto& lag = static_cast<const TTcLag&>(segment);
      if (lag.Clength > 0 && lag.Cinterval > 0)
        line = "Contour Length= " + unit("ContLen", lag.Clength) +
               "  Interval= " + unit("SubcatLen", lag.Cinterval);
      break;
    }
    case TTcMethod::Sheet: {
      const auto& sheet = static_cast<const TTcSheet&>(segment);
      line = sheet.Surface + "   n= " + unit("n", sheet.n, false) +
             "   P2= " + unit("RainDepth", sheet.GetP2());
      // The surface line is written at once so that line can be reused for the note, which the
      // common code below writes.
      if (sheet.AutoLength) {
        WriteAtX(out, line, descriptionX, TOutSum::wmLeft, true);
        line = "Using McCuen-Spiess flow length";
      }
      break;
    }
    case TTcMethod::Shallow: {
      const auto& shallow = static_cast<const TTcShallow&>(segment);
      line = shallow.Surface + "   Kv= " + unit("Kv", shallow.Kv);
      break;
    }
    case TTcMethod::Kerby: {
      const auto& kerby = static_cast<const TTcKerby&>(segment);
      line = kerby.Surface + "   N= " + unit("DischMult", kerby.N);
      break;
    }
    case TTcMethod::Kirpich: {
      const auto& kirpich = static_cast<const TTcKirpich&>(segment);
      line = kirpich.Surface + "   k= " + unit("DischMult", kirpich.k);
      break;
    }
    case TTcMethod::Channel: {
      const auto& channel = static_cast<const TTc2&>(segment);
      line = "Area= " + unit("EndArea", channel.FlowArea) + "  Perim= " +
             unit("Perim", channel.WettedPerimeter) + "  r= " +
             unit("BoxDim", channel.HydraulicRadius);
      manning = true;
      break;
    }
    case TTcMethod::Pipe: {
      const auto& pipe = static_cast<const TTcPipe&>(segment);
      const TPipeShapeText shape = PipeShapeText(pipe.Shape, *MyProject, false);
      line = shape.Size + shape.ShapeName + shape.FillText + "  Area= " +
             unit("EndArea", pipe.FlowArea) + "  Perim= " + unit("Perim", pipe.WettedPerimeter) +
             "  r= " + unit("BoxDim", pipe.HydraulicRadius);
      manning = manningOwnLine = true;
      break;
    }
    case TTcMethod::Parabol: {
      const auto& parabolic = static_cast<const TTcParab&>(segment);
      line = "W=" + unit("BoxDim", parabolic.Width) + "  D=" + unit("BoxDim", parabolic.Depth) +
             "  Area=" + unit("EndArea", parabolic.FlowArea) +
             "  Perim=" + unit("Perim", parabolic.WettedPerimeter);
      manning = true;
      break;
    }
    case TTcMethod::Trap: {
      const auto& trap = static_cast<const TTcTrap&>(segment);
      line = "Bot.W=" + unit("BoxDim", trap.Width) + "  D=" + unit("BoxDim", trap.Depth);
      // With both side slopes zero the top is as wide as the bottom, so neither is printed and n
      // can share the line.
      if (trap.SideZ1 > 0 || trap.SideZ2 > 0) {
        line += "  Z= ";
        if (trap.SideZ1 != trap.SideZ2) line += unit("SideZ", trap.SideZ1) + " & ";
        // Equal slopes are printed once. Bottom 4, depth 2 and slopes 2 and 3 give a top width of
        // (2 + 3) * 2 + 4 = 14.
        line += unit("SideZ", trap.SideZ2) + "  Top.W=" +
                unit("BoxDim", (trap.SideZ1 + trap.SideZ2) * trap.Depth + trap.Width);
        manningOwnLine = true;
      }
      manning = true;
      break;
    }
    case TTcMethod::Lake:
      line = "Mean Depth= " + unit("BoxDim", static_cast<const TTcLake&>(segment).Depth);
      break;
  }
  // An empty line, as for Direct or a Lag without contour data, writes nothing, not even a blank
  // line.
  if (!manning) {
    if (!line.empty()) WriteAtX(out, line, descriptionX, TOutSum::wmLeft, true);
    return;
  }
  // Only cases whose segment is a TTc2 may set manning, because this cast depends on it.
  const TMannings& mannings = static_cast<const TTc2&>(segment).Mannings;
  const std::string n = "n= " + unit("n", mannings.N);
  if (manningOwnLine || !mannings.Desc.empty()) {
    WriteAtX(out, line, descriptionX, TOutSum::wmLeft, true);
    WriteAtX(out, n + "  " + mannings.Desc, descriptionX, TOutSum::wmLeft, true);
  } else {
    WriteAtX(out, line + "  " + n, descriptionX, TOutSum::wmLeft, true);
  }
}
