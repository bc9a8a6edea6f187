// The subcatchment report's summary page: runoff method, rainfall, and the sub-area table with
// its weighted, pervious, impervious and unconnected totals.
#include <algorithm>

#include "project/Project.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "reports/OutSum.h"
#include "reports/SubcatReport.h"
#include "reports/SummaryColumns.h"
#include "runoff/Subcat.h"

namespace {

constexpr int PageWidthChars = 82;
constexpr int PageLines = 100;
constexpr int MethodHelp = 8380;
constexpr int RainfallHelp = 8382;
constexpr int SubAreaHelp = 8384;
constexpr int TcHelp = 8386;
constexpr int LandUseHelp = 8388;
constexpr double AdjustedTolerance = 1e-6;

// The titles, the shown flags and the Add calls follow this order. The units array ends at scCAdj,
// which is why loops that use it stop there.
enum TSubAreaColumn : int { scArea, scCN, scCNAdj, scC, scCAdj, scDescription, scLandUse };

}  // namespace

// Writes the page from top to bottom, using the FTotals that UpdateReport worked out. Each
// MarkHelp call follows the text it belongs to, so a section and its help mark have to be moved
// together.
void TSubcatReportForm::DrawSummary(const TReportDestination& destination) {
  TOutSum out(*this, destination, PageLines, PageWidthChars);
  // Constructing the TOutSum may set Resized; this call then draws nothing.
  if (out.Resized) return;
  out.WriteNodeSummary();
  out.EnsureLines(2, 0);
  TSubcat& subcat = Subcat();
  out.WriteTimeSpan(MyProject->RunoffMethodNote(false, subcat.UHName), 1);
  out.MarkHelp(MethodHelp);
  out.WriteLine(MyProject->RainfallNote(false));
  out.MarkHelp(RainfallHelp);
  WriteSubAreaTable(out);
  out.MarkHelp(SubAreaHelp);
  WriteTcTable(out);
  out.MarkHelp(TcHelp);
  if (MyProject->LandUse) {
    WriteLandUseTable(out);
    out.MarkHelp(LandUseHelp);
  }
}

// Lays out and writes one row per sub-area, then the total rows. The CN columns and the C columns
// exclude each other by runoff method, and an Adj column appears only where adjustment changed the
// overall value.
void TSubcatReportForm::WriteSubAreaTable(TOutSum& out) {
  TSubcat& subcat = Subcat();
  const int count = subcat.SubAreaCount();
  if (count == 0) return;
  const TTotalArea& totals = FTotals;
  const bool impervious = subcat.ShowImpervious();
  out.EndParagraph();
  // Room for the rows, the heading and the total rows, so the table is not started too low on a
  // page. Three sub-areas with impervious and unconnected area ask for 3 + 4 + 1 = 8 lines.
  out.EnsureLines(count + (impervious ? 4 + (totals.Unconnected.Area > 0 ? 1 : 0) : 2), 2);

  TCanvas& canvas = *out.Canvas;
  const int gap = canvas.TextWidth("XX");
  const TUnit& area = Node->AreaUnit();
  const TUnit& cn = Unit("CN");
  const TUnit& c = Unit("RatC");
  const auto title = [](const char* text, const TUnit& unit) { return unit.WithShortLabel(text); };
  const std::string titles[] = {title("Area", area), title("CN", cn), title("Adj", cn),
                                title("C", c),       title("Adj", c),   "Description",
                                "Land Use"};
  const TUnit* units[] = {&area, &cn, &cn, &c, &c};
  const bool rational = MyProject->RunoffMethod == TRunoffMethod::Rational;
  const bool cnShown = !rational;
  const bool cnAdjusted =
      cnShown && !SameWithin(AdjustedTolerance, totals.Total.WeightedCN, totals.Total.AdjustedCN);
  const bool cAdjusted =
      !cnShown && !SameWithin(AdjustedTolerance, totals.Total.WeightedC, totals.Total.AdjustedC);
  const bool shown[] = {true, cnShown, cnAdjusted, !cnShown, cAdjusted, true, MyProject->LandUse};
  int longestDescription = 0;
  int longestLandUse = 0;
  for (int i = 0; i < count; ++i) {
    longestDescription = std::max(longestDescription, canvas.TextWidth(subcat.GetSubArea(i).Desc));
    longestLandUse = std::max(longestLandUse, canvas.TextWidth(subcat.GetSubArea(i).LandUse));
  }
  TSummaryColumns columns(out);
  // Hidden columns are added as well, so the enum values remain valid column indices.
  for (int i = scArea; i <= scCAdj; ++i)
    columns.Add({titles[i], units[i]->FormatMaxSample(false)}, i == 0 ? 0 : gap, shown[i]);
  columns.Add({titles[scDescription]}, gap, shown[scDescription]);
  columns.Add({titles[scLandUse]}, gap, shown[scLandUse]);
  // Widens a text column to its longest entry and never narrows it below its heading. With a
  // longest text of 120, a gap of 16 and a width of 90, it grows by 46.
  columns.Widen(scDescription, std::max(0, longestDescription + gap - columns.Width(scDescription)));
  columns.Widen(scLandUse, std::max(0, longestLandUse + gap - columns.Width(scLandUse)));
  // A text column starts one gap after the columns before it.
  const auto textAt = [&](int column) { return columns.Right(column - 1) + gap; };
  for (int i = scArea; i <= scCAdj; ++i) columns.WriteRight(i, titles[i]);
  WriteAtX(out, titles[scDescription], textAt(scDescription), TOutSum::wmLeft, false);
  if (shown[scLandUse]) WriteAtX(out, titles[scLandUse], textAt(scLandUse), TOutSum::wmLeft, false);
  out.WriteText({}, 0, TOutSum::wmLeft, true);
  out.WriteRule(0);

  // Writes the numeric cells of a row and leaves the line open for the description. An adjusted
  // value of 0 means there is none and its cell stays blank; withValues false gives the area
  // alone.
  const auto values = [&](double areaValue, double cnValue, double cnAdj, double cValue,
                          double cAdj, bool withValues) {
    columns.WriteRight(scArea, area.FormatValue(areaValue, false));
    if (!withValues) return;
    columns.WriteRight(scCN, cn.FormatValue(cnValue, false));
    if (cnAdj > 0) columns.WriteRight(scCNAdj, cn.FormatValue(cnAdj, false));
    columns.WriteRight(scC, c.FormatValue(cValue, false));
    if (cAdj > 0) columns.WriteRight(scCAdj, c.FormatValue(cAdj, false));
  };
  for (int i = 0; i < count; ++i) {
    const TSubArea& subArea = subcat.GetSubArea(i);
    // The asterisk marks a sub-area whose CN has no CNindex. It goes at the left edge without
    // ending the line, so the row's cells follow beside it.
    if (cnShown && subArea.CNindex.empty()) out.WriteText("*", 0, TOutSum::wmLeft, false);
    // PerSubArea may hold fewer entries than there are sub-areas; rows past its end get no
    // adjusted value.
    const bool perArea = i < static_cast<int>(totals.PerSubArea.size());
    values(subArea.Area, subArea.CN, perArea ? totals.PerSubArea[i].AdjustedCN : 0, subArea.C,
           perArea ? totals.PerSubArea[i].AdjustedC : 0, true);
    WriteAtX(out, subArea.Desc, textAt(scDescription), TOutSum::wmLeft, false);
    if (shown[scLandUse] && !subArea.LandUse.empty())
      WriteAtX(out, subArea.LandUse, textAt(scLandUse), TOutSum::wmLeft, false);
    out.WriteText({}, 0, TOutSum::wmLeft, true);
  }
  out.WriteRule(0);

  // Names the adjustments behind a bucket's adjusted value, but only while the matching Adj column
  // is shown.
  const auto notes = [&](const TSubcatAreaData& bucket) {
    std::string text;
    if (cnAdjusted && !bucket.CNAdjustments.empty())
      text += ", " + bucket.CNAdjustments + "Adjusted";
    if (cAdjusted && !bucket.CAdjustments.empty()) text += ", " + bucket.CAdjustments + "Adjusted";
    return text;
  };
  // Writes one total row, with the area percentage in front of the name on request. Adjusted
  // values are passed as 0 when their column is hidden. The description is written last and ends
  // the line.
  const auto totalRow = [&](const TSubcatAreaData& bucket, const std::string& name, bool withValues,
                            bool percentage) {
    values(bucket.Area, bucket.WeightedCN, cnAdjusted ? bucket.AdjustedCN : 0, bucket.WeightedC,
           cAdjusted ? bucket.AdjustedC : 0, withValues);
    std::string text = name;
    if (percentage)
      text = Unit("AreaPercent").FormatValue(bucket.AreaFraction, true) + " " + text;
    if (withValues) text += notes(bucket);
    WriteAtX(out, text, textAt(scDescription), TOutSum::wmLeft, true);
  };
  // For a single unadjusted sub-area the average would only repeat its row, so it is left out.
  // With WeightedQ on, except under the rational method, the row gives the area without CN values.
  if (count > 1 || cnAdjusted || cAdjusted)
    totalRow(totals.Total, "Weighted Average", !(MyProject->WeightedQ && !rational), false);
  if (impervious) {
    // A bucket without area gets no row, so a wholly impervious subcatchment shows no pervious
    // line. ShowImpCN decides whether these two rows carry values besides their area and
    // percentage.
    if (totals.Pervious.Area > 0)
      totalRow(totals.Pervious, "Pervious Area", MyProject->ShowImpCN, true);
    if (totals.Impervious.Area > 0)
      totalRow(totals.Impervious, "Impervious Area", MyProject->ShowImpCN, true);
    if (totals.Unconnected.Area > 0) totalRow(totals.Unconnected, "Unconnected", false, true);
  }
}
