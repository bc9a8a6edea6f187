// The subcatchment summary's land-use table: area, imperviousness, runoff and, with pollutant
// loading, each pollutant's concentration and load per land use, with the total loads.
#include <algorithm>
#include <utility>

#include "project/Gutils.h"
#include "project/Project.h"
#include "project/Uunits.h"
#include "reports/OutSum.h"
#include "reports/SubcatReport.h"
#include "reports/SummaryColumns.h"
#include "runoff/LandUse.h"
#include "runoff/Subcat.h"

namespace {

// The bit in SummarySections that shows the concentration columns. The load columns do not depend
// on it.
constexpr int ConcentrationsSection = 6;

// The order must match the Add calls in layOut. From luFirstPollutant on, each pollutant takes two
// columns, concentration then load: the second pollutant (p = 1) has columns 5 + 2 = 7 and 8.
enum TLandUseColumn : int { luArea, luName, luImpervious, luRv, luRunoff, luFirstPollutant };

}  // namespace

// Measures the land-use names, lays out the columns, then writes the caption, two heading lines, a
// row per land use and the totals. Nothing is written for a subcatchment without land uses.
void TSubcatReportForm::WriteLandUseTable(TOutSum& out) {
  const TLandUses& landUses = std::as_const(Subcat()).LandUses();
  if (landUses.IsEmpty()) return;
  const bool loading = MyProject->Loading;
  // Imperviousness, Rv and runoff are shown per land use only in these two modes.
  const bool byLandUse = MyProject->LoadingMode == TPollutantMode::LandUse ||
                         MyProject->LoadingMode == TPollutantMode::SubcatLandUse;
  const bool concentrations = SummarySections.test(ConcentrationsSection);
  // Zero with loading off, which makes every pollutant loop below do nothing and leaves the table
  // without pollutant columns.
  const int pollutants = loading ? MyProject->PollutantCount() : 0;
  out.EndParagraph();
  out.EnsureLines(landUses.Count() + 7, 2);

  TCanvas& canvas = *out.Canvas;
  const int gap = canvas.TextWidth("XX");
  const TUnit& area = Node->AreaUnit();
  const TUnit& percent = Unit("AreaPercent");
  const TUnit& rv = Unit("UnityCoef");
  const TUnit& depth = Unit("RainDepth");
  const TUnit& concentration = Unit("PolConcen");
  const TUnit& weight = Unit("PolWeight");
  const int headingWidth = std::max(canvas.TextWidth("Land"), canvas.TextWidth("Use"));
  int landWidth = headingWidth;
  for (const TLandUse& landUse : landUses.Items)
    landWidth = std::max(landWidth, canvas.TextWidth(landUse.Name));
  // Builds the whole column set for a given name width, sizing number columns by their headings
  // and widest sample. Hidden columns are added too, marked as not shown, so that the
  // TLandUseColumn indices hold in every mode.
  const auto layOut = [&](int nameWidth) {
    TSummaryColumns laid(out);
    laid.Add({"Area", area.FormatMaxSample(false)}, 0);
    laid.AddWidth(gap + nameWidth);
    laid.Add({"Imp.", percent.FormatMaxSample(false)}, gap, byLandUse);
    laid.Add({"Rv", rv.FormatMaxSample(false)}, gap, byLandUse);
    laid.Add({"Runoff", depth.HeadingSuffix(), depth.FormatMaxSample(false)}, gap, byLandUse);
    for (int p = 0; p < pollutants; ++p) {
      const std::string name = MyProject->GetPollutant(p).Name;
      laid.Add({concentration.FormatMaxSample(false), concentration.HeadingSuffix(), name}, gap, concentrations);
      laid.Add({weight.FormatMaxSample(false), weight.HeadingSuffix(), name}, gap);
    }
    return laid;
  };
  // On paper the loads stay on the page: a land use's name longer than the room the other
  // columns leave it is set smaller in a narrower column.
  if (out.Printing) landWidth = std::max(headingWidth, std::min(landWidth, out.Width - layOut(0).End()));
  // The final layout with the settled name width. If a printed page is 1000 wide and the other
  // columns end at 850, a 200-wide name is given 150, though never less than the heading needs.
  TSummaryColumns columns = layOut(landWidth);
  // The name column was made one gap wider than the name. Starting a gap inside it keeps the name
  // clear of the right-aligned area.
  const auto nameAt = [&] { return columns.Left(luName) + gap; };
  const auto writeName = [&](const std::string& name) {
    // The font height is put back after the name, otherwise the numbers following on the row would
    // shrink with it.
    const int savedHeight = canvas.Font.Height;
    FitFontToWidth(canvas, name, landWidth);
    WriteAtX(out, name, nameAt(), TOutSum::wmLeft, false);
    canvas.Font.Height = savedHeight;
  };

  if (loading) {
    TCaptionLines caption;
    landUses.LoadingCaption(*MyProject->ReportUnits, caption);
    // A filled third part shares the second line with the second part; without it the first two
    // parts fit on one line.
    if (!caption.Lines[2].empty()) {
      out.WriteLine(caption.Lines[0]);
      out.WriteLine(caption.Lines[1] + caption.Lines[2]);
    } else {
      out.WriteLine(caption.Lines[0] + caption.Lines[1]);
    }
    out.WriteLine();
  }
  // Writes one of the two heading lines: pollutant names on the first, their units on the second.
  // The three texts go to consecutive columns from luImpervious, so imperviousness, Rv and runoff
  // must stay adjacent.
  const auto heading = [&](const std::string& areaText, const std::string& nameText,
                           const std::string (&texts)[3], bool pollutantNames) {
    columns.WriteRight(luArea, areaText);
    WriteAtX(out, nameText, nameAt(), TOutSum::wmLeft, false);
    for (int i = 0; i < 3; ++i) columns.WriteRight(luImpervious + i, texts[i]);
    for (int p = 0; p < pollutants; ++p) {
      const std::string name = MyProject->GetPollutant(p).Name;
      columns.WriteRight(luFirstPollutant + 2 * p,
                         pollutantNames ? name : concentration.HeadingSuffix());
      columns.WriteRight(luFirstPollutant + 2 * p + 1, pollutantNames ? name : weight.HeadingSuffix());
    }
    // The cells are written in place without ending the line; this empty text ends it.
    out.WriteText({}, 0, TOutSum::wmLeft, true);
  };
  heading("Area", "Land", {"Imp.", "Rv", "Runoff"}, true);
  heading(area.HeadingSuffix(), "Use",
          {percent.HeadingSuffix(), rv.HeadingSuffix(), depth.HeadingSuffix()}, false);
  out.WriteRule(0);
  for (const TLandUse& landUse : landUses.Items) {
    columns.WriteRight(luArea, area.FormatValue(landUse.Totals.Area, false));
    writeName(landUse.Name);
    columns.WriteRight(luImpervious, percent.FormatValue(landUse.Totals.Ia, false));
    columns.WriteRight(luRv, rv.FormatValue(landUse.Totals.Rv, false));
    columns.WriteRight(luRunoff, depth.FormatValue(landUse.Totals.Runoff, false));
    for (int p = 0; p < pollutants; ++p) {
      // Visibility was settled in layOut, so the rows pass every column without testing it again.
      columns.WriteRight(luFirstPollutant + 2 * p,
                         concentration.FormatValue(landUse.GetConcentration(p), false));
      columns.WriteRight(luFirstPollutant + 2 * p + 1, weight.FormatValue(landUse.GetLoad(p), false));
    }
    out.WriteText({}, 0, TOutSum::wmLeft, true);
  }
  out.WriteRule(0);
  // Only area and loads are totalled, since percentages, coefficients and concentrations do not
  // add up across land uses.
  columns.WriteRight(luArea, area.FormatValue(landUses.Totals.Area, false));
  WriteAtX(out, "Total", nameAt(), TOutSum::wmLeft, false);
  for (int p = 0; p < pollutants; ++p)
    columns.WriteRight(luFirstPollutant + 2 * p + 1, weight.FormatValue(landUses.TotalLoad(p), false));
  out.WriteText({}, 0, TOutSum::wmLeft, true);
}
