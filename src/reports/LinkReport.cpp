// The link report: chart notes and the summary page of the link's rule, source and tide.
#include "reports/LinkReport.h"

#include <QTabWidget>

#include <algorithm>

#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Uunits.h"
#include "reports/Chart.h"
#include "reports/OutSum.h"
#include "runoff/Link.h"

namespace {

constexpr int PageWidthChars = 82;
constexpr int PageLines = 100;
constexpr int RuleHelp = 8880;
constexpr int SourceHelp = 8882;
constexpr int TideHelp = 8884;
constexpr int ElevationHelp = 8886;

std::string Prefix(const THydro& table) {
  return table.Name.empty() ? std::string() : table.Name + "  ";
}

}  // namespace

TLinkReportForm::TLinkReportForm(TProject* project, TNode* node) : TNodeReportForm(project, node) {
  setObjectName("LinkReportForm");
  for (QWidget* tab : {TabDischChart, TabDischTable, TabStoreChart, TabStoreTable}) {
    const int index = PageControl->indexOf(tab);
    PageControl->setTabEnabled(index, false);
    PageControl->setTabVisible(index, false);
  }
}

TLinkReportForm::~TLinkReportForm() = default;

TLink& TLinkReportForm::Link() const { return static_cast<TLink&>(*Node); }

void TLinkReportForm::UpdateReport() {
  if (Released()) return;
  TNodeReportForm::UpdateReport();
  for (const char* name : {"LinkFlow", "TimeMult", "TravTime"}) Unit(name);
  TLink& link = Link();
  if (link.IsDescribed()) {
    AddChartNote(link.GetListingResults(), true);
    AddChartNote(link.GetListingDescription(), true);
  }
  ApplyItemSelections();
  for (TChart* chart : Charts()) chart->update();
}

std::string TLinkReportForm::RuleText() const {
  const TLink& link = Link();
  const TUnit& flow = Unit("LinkFlow");
  const TUnit& time = Unit("RealTime");
  std::string text = "Primary outflow = Inflow";
  if (link.Threshold > 0) text += " above " + flow.FormatValue(link.Threshold, true);
  if (link.FlowLimit > 0) text += " below " + flow.FormatValue(link.FlowLimit, true);
  if (link.DischMult != 1) text += " x " + Unit("DischMult").FormatValue(link.DischMult, false);
  if (link.TimeLag != 0) text += " delayed by " + Unit("TravTime").FormatValue(link.TimeLag, true);
  if (link.TimeStart != 0) text += " after " + time.FormatValue(link.TimeStart, true);
  if (link.TimeEnd != 0) text += " before " + time.FormatValue(link.TimeEnd, true);
  if (link.SliceVol != 0) text += " first " + Node->VolumeUnit().FormatValue(link.SliceVol, true);
  return text;
}

void TLinkReportForm::DrawSummary(const TReportDestination& destination) {
  TOutSum out(*this, destination, PageLines, PageWidthChars);
  if (out.Resized) return;
  out.WriteNodeSummary();
  TLink& link = Link();
  out.WriteTimeSpan(RuleText(), 1);
  if (link.HasOutflow(2) && link.AreaMult < 1)
    out.WriteLine("Primary area = Inflow area x " +
                  Unit("AreaMult").FormatValue(link.AreaMult, false));
  if (link.LinkType != TLinkType::Internal && link.TimeMult != 1)
    out.WriteLine("External hydrograph time base adjusted by a factor of " +
                  Unit("TimeMult").FormatValue(link.TimeMult, false));
  out.MarkHelp(RuleHelp);
  WriteSource(out);
  WriteTide(out);
  WriteElevationTable(out);
}

void TLinkReportForm::WriteTable(TOutSum& out, const THydro& table, const std::string& kind,
                                 const std::string& extra, const TUnit& unit,
                                 const std::string& constantText) {
  const TUnit& time = Unit("RealTime");
  const int count = table.Count();
  if (table.Dt() == 0 && count > 0) {
    std::string line = Prefix(table) + constantText + unit.FormatValue(table.GetValue(0), true);
    if (table.T0() != 0) line += " starting at To= " + time.FormatValue(table.T0(), true);
    out.WriteLine(line);
    return;
  }
  out.EnsureLines(3, 0);
  out.WriteLine(Prefix(table) + IntToStr(count) + " Point manual " + kind + ",  To= " +
                time.FormatValue(table.T0(), true) + ",  dt= " + time.FormatValue(table.Dt(), true) +
                extra + ",  " + unit.LongLabel() + " =");
  // The values in columns as wide as the unit's widest value and one digit more, as many to a
  // line as fit.
  const int column = out.Canvas->TextWidth(unit.FormatMaxSample(false) + "0");
  for (int i = 0; i < count; ++i) {
    if (out.X > 0 && out.X + column > out.Width) out.WriteLine();
    out.WriteText(unit.FormatValue(table.GetValue(i), false), column, TOutSum::wmRight, false);
  }
  if (out.X > 0) out.WriteLine();
}

void TLinkReportForm::WriteSource(TOutSum& out) {
  TLink& link = Link();
  if (link.LinkType == TLinkType::Manual) {
    out.EndParagraph();
    if (const THydro* table = link.CurrentManualHydrograph()) {
      std::string extra;
      const THydroArea& area = table->Area();
      if (area.Total > 0) extra += ",  Area= " + MyProject->AreaUnit().FormatValue(area.Total, true);
      const double impervious = table->AreaFractions().Impervious;
      if (link.ShowImpervious() && impervious > 0)
        extra += ",  " + Unit("AreaPercent").FormatValue(impervious, true) + " Imp.";
      WriteTable(out, *table, "hydrograph", extra, Unit("LinkFlow"), "Constant Inflow= ");
    }
  } else if (link.LinkType == TLinkType::File) {
    out.EndParagraph();
    // The file's own description as the last run read it, then the hydrograph's name.
    out.WriteLine(AddTrailingSpace(link.SourceComment) + AddTrailingSpace(link.FileHydro) + "Imported from " +
                  link.File);
  }
  out.MarkHelp(SourceHelp);
}

void TLinkReportForm::WriteTide(TOutSum& out) {
  TLink& link = Link();
  if (link.TideMin == 0 && link.TideMax == 0) return;
  out.EndParagraph();
  const TUnit& elev = Unit("Elev");
  const TUnit& time = Unit("RealTime");
  if (link.TideCycle != 0) {
    out.EnsureLines(2, 0);
    out.WriteLine("High tide Elevation = " + elev.FormatValue(link.TideMax, true) + " at " +
                  time.FormatValue(link.TideStart, true));
    out.WriteLine("Low tide Elevation  = " + elev.FormatValue(link.TideMin, true) + " at " +
                  time.FormatValue(link.TideStart + link.TideCycle / 2, true));
  } else {
    out.WriteLine("Fixed water surface Elevation= " + elev.FormatValue(link.TideMax, true));
  }
  out.MarkHelp(TideHelp);
}

void TLinkReportForm::WriteElevationTable(TOutSum& out) {
  const THydro* table = Link().CurrentElevationTable();
  if (!table || table->Count() == 0) return;
  out.EndParagraph();
  WriteTable(out, *table, "elevation table", {}, Unit("Elev"), "Fixed water surface Elevation= ");
  out.MarkHelp(ElevationHelp);
}
