// Results every calculated node offers: derived peak figures, the running volume, diagram tips,
// listing lines, the all-nodes table row, the hydrograph table and hydrograph-file side exports,
// and the report windows open on the node.
#include "project/Node.h"

#include <algorithm>
#include <vector>

#include "platform/Exception.h"
#include "platform/FileWrite.h"
#include "project/Csv.h"
#include "project/Futils.h"
#include "project/Hydro.h"
#include "project/NodeTableRow.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "project/SideFiles.h"
#include "project/Sutils.h"
#include "project/Table.h"
#include "project/TextLines.h"
#include "project/Uunits.h"

namespace {

// The outflow the figures speak of: the total, or the primary when the total has no ordinates.
const THydro& ResultOutflow(const TNode& node) {
  return node.OutflowTotal->Count() > 0 ? *node.OutflowTotal : node.GetOutflow(1);
}

double SmoothPeak(const THydro& hydro) { return hydro.GetSmoothPeak().Value; }

// Peak (Flow1) and volume (project volume unit), each with its label.
std::string PeakAndVolume(const TProject& project, const THydro& hydro) {
  return project.GetUnit("Flow1").FormatValue(SmoothPeak(hydro), true) + "  " +
         project.VolumeUnit().FormatValue(hydro.GetVolume().Value, true);
}

void AppendTextColumn(std::string& line, bool heading, const std::string& title,
                      const std::string& value) {
  if (heading)
    AppendCsvHeading(line, title);
  else
    AppendCsvField(line, value);
}

// Runs an export of the node into its side file's text and writes the file whole at once. The
// export adds this event to the user's own file under the name; a link there, or anything but a
// regular file of the user's, is neither read nor written through, and is named.
void WriteSideFileOf(const TNode& node,
                     const std::function<void(const TNode::TSideFileText&)>& exportText) {
  std::string fileName, text;
  exportText([&](const std::string& name) -> std::string& {
    fileName = name;
    TEntryIdentity identity;
    const std::string problem = ReadOwnFile(name, text, identity, MaxTextFileBytes);
    if (problem == "missing") text.clear();
    else if (!problem.empty()) throw Exception("Cannot write file \"" + name + "\": it is " + problem);
    return text;
  });
  if (!fileName.empty()) WriteFileAtomic(fileName, text, node.Project->ProjectFileName());
}

void AddColumn(TTableData& table, THydro& hydro, const TUnit& unit) {
  table.AddColumn(std::make_unique<TColData>(&hydro, &unit, true, false, 0));
}

}  // namespace

// ---- Derived figures ----

double TNode::PeakElevation() { return SmoothPeak(*Elevation); }

double TNode::PeakElevationTime() { return Elevation->GetSmoothPeak().Time; }

THydroStat TNode::PrintedPeakElevation() { return Elevation->GetSmoothPeak(); }

double TNode::PeakAttenuation() {
  const THydro& outflow = ResultOutflow(*this);
  if (Inflow->Count() == 0 || outflow.Count() == 0) return 0;
  const double peakInflow = SmoothPeak(*Inflow);
  if (peakInflow <= 0) return 0;
  const double attenuation = (peakInflow - SmoothPeak(outflow)) / peakInflow;
  return attenuation < 0 || attenuation > 1 ? 0 : attenuation;
}

double TNode::PeakLag() {
  const THydro& outflow = ResultOutflow(*this);
  if (Inflow->Count() == 0 || outflow.Count() == 0) return 0;
  const THydroStat outflowPeak = outflow.GetSmoothPeak();
  if (outflowPeak.Value == 0) return 0;
  const double lag = outflowPeak.Time - Inflow->GetSmoothPeak().Time;
  return lag < 0 ? 0 : lag;
}

bool TNode::HasMultipleOutflows() const {
  int used = 0;
  for (int i = 0; i < OutflowCount; ++i)
    if (HasOutflow(i)) ++used;
  return used >= 2 && OutflowTotal->Count() > 0;
}

THydro& TNode::GetCumulativeVolume() {
  const THydro& outflow = ResultOutflow(*this);
  Volume->CopyFrom(outflow, false);
  Volume->Name = FirstWord(outflow.Name) + "-Volume";
  double total = 0;
  for (int32_t i = 0; i < outflow.Count(); ++i) {
    total += outflow.GetValue(i) * outflow.Dt();
    Volume->SetValue(i, total);
  }
  Volume->Invalidate();
  return *Volume;
}

// ---- Tool tips and listing lines ----

std::string TNode::GetHintText() {
  if (!Calculated) return {};
  const THydro& outflow = SmoothPeak(*OutflowTotal) > 0 ? *OutflowTotal : GetOutflow(1);
  return "\rQin  = " + PeakAndVolume(*Project, *Inflow) + "\rQout= " +
         PeakAndVolume(*Project, outflow);
}

std::string TNode::GetOutflowHintText(int index) {
  if (!Calculated) return {};
  return "\r" + PeakAndVolume(*Project, GetOutflow(index));
}

std::string TNode::HydroSummary(const THydro& hydro) const {
  if (hydro.Count() == 0) return {};
  return "   " + FirstWord(hydro.Name) + "=" + PeakAndVolume(*Project, hydro);
}

std::string TNode::ListingInflowLine() { return GetListingResults() + HydroSummary(*Inflow); }

std::string TNode::ListingOutflowLines() {
  std::vector<std::string> summaries;
  for (int i = 0; i < OutflowCount; ++i) {
    std::string summary = HydroSummary(GetOutflow(i));
    if (!summary.empty()) summaries.push_back(std::move(summary));
  }
  const std::string total = HydroSummary(*OutflowTotal);
  // A single outflow says what the total says.
  if (!total.empty() && summaries.size() == 1) summaries.clear();
  std::string line = GetListingDescription();
  for (const std::string& summary : summaries) line += summary;
  return line + total;
}

// Every volume counts each ordinate over the whole step centred on it, so a node's books run from
// half a step before its first ordinate to half a step after its last. What it holds at those two
// moments stands beside the volumes, which close on it: inflow less outflows is end less start,
// and what a full pipe detained at the end beyond its section.
std::string TNode::BooksLine() {
  if (!IsRoutingType(Type)) return {};
  const TUnit& volume = Project->VolumeUnit();
  const std::string nothing = volume.FormatValue(0, true);
  const std::string startText = volume.FormatValue(StartStorage(), true);
  const std::string endText = volume.FormatValue(EndStorage(), true);
  const std::string detainedText = volume.FormatValue(EndDetained(), true);
  if (startText == nothing && endText == nothing && detainedText == nothing) return {};
  if (Type == ntLink) return "In Transit at End= " + endText;
  std::string line = "Storage at Start= " + startText + ",  at End= " + endText;
  if (detainedText != nothing) line += ",  Detained at End= " + detainedText;
  return line;
}

// ---- The all-nodes table ----

void TNode::ExportHydroColumns(std::string& line, bool heading, const THydro& hydro) const {
  const THydroStat peak = hydro.GetSmoothPeak();
  AppendCsvUnitColumn(line, heading, hydro.Name + " Peak", Project->GetUnit("Flow1"), peak.Value);
  AppendCsvUnitColumn(line, heading, hydro.Name + " Peak Time", Project->GetUnit("RealTime"),
                      peak.Time);
  AppendCsvUnitColumn(line, heading, hydro.Name + " Volume", Project->VolumeUnit(),
                      hydro.GetVolume().Value);
}

THydro TNode::OutflowsSummed() const {
  THydro total(OutflowTotal->Name);
  if (OutflowTotal->Count() > 0) {
    total.CopyFrom(*OutflowTotal, true);
    return total;
  }
  // A node that keeps no total (a reach, a link) lets out what its outflows add up to.
  for (const TOutflow& way : Outflows) {
    const THydro* hydro = way.Hydro.IfMade();
    if (!hydro || hydro->Count() == 0) continue;
    if (total.Count() == 0)
      total.CopyFrom(*hydro, true);
    else
      total.AddHydro(*hydro, -1);
  }
  return total;
}

void TNode::ExportRow(std::string& line, bool heading, bool allColumns, bool /*commonOnly*/) {
  if (!EnsureCalculated()) return;
  const TProject& project = *Project;
  const auto unit = [&project](const char* name) -> const TUnit& { return project.GetUnit(name); };
  AppendTextColumn(line, heading, "Type", TypeName());
  AppendTextColumn(line, heading, "Number", Number);
  AppendTextColumn(line, heading, "Name", Name);
  AppendTextColumn(line, heading, "Notes", RemoveReturns(JoinLinesCRLF(Notes)));
  AppendTextColumn(line, heading, "X-Pos", FloatToStrG(X));
  AppendTextColumn(line, heading, "Y-Pos", FloatToStrG(Y));
  AppendTextColumn(line, heading, "Event", project.CurrentEventName());
  if (project.RunoffMethod == TRunoffMethod::Rational) {
    AppendCsvUnitColumn(line, heading, "Rainfall Duration", unit("RatDurat"), project.RatDurat);
    AppendCsvUnitColumn(line, heading, "Rainfall Intenisty", unit("RatInten"), project.RatInten);
    AppendCsvUnitColumn(line, heading, "Cf", unit("RatFreq"), project.RatFreq);
  } else {
    AppendCsvUnitColumn(line, heading, "Rainfall Duration", unit("StormDurat"),
                        project.StormDuration(true));
    AppendCsvUnitColumn(line, heading, "Rainfall Depth", unit("RainDepth"),
                        project.RainfallDepth());
    AppendCsvUnitColumn(line, heading, "AMC", unit("AMC"), project.EventAMC());
  }
  AppendTextColumn(line, heading, "Message Count", IntToStr(MessageCount()));
  if (allColumns || IsRoutingType(Type)) {
    ExportHydroColumns(line, heading, *Inflow);
    AppendCsvUnitColumn(line, heading, "Inflow Area", project.AreaUnit(),
                        std::max(0.0, Inflow->Area().Total));
    if (project.ShowImp)
      AppendCsvUnitColumn(line, heading, "Imperv. Inflow Area", unit("AreaPercent"),
                          Inflow->AreaFractions().Impervious);
    AppendCsvUnitColumn(line, heading, "Inflow Depth", unit("RainDepth"), Inflow->GetDepth());
    AppendCsvUnitColumn(line, heading, "Base Flow", unit("Flow1"), BaseFlow);
  }
  if (allColumns || IsPondOrLink(Type)) {
    if (heading)
      AppendCsvHeading(line, "Primary Area Multiplier");
    else
      AppendCsvField(line, unit("AreaMult").FormatValue(AreaMult, false));
  }
  for (int i = 0; i < OutflowCount; ++i) {
    if (!allColumns && !IsValidOutflowIndex(Type, i)) continue;
    if (i > 0) AppendTextColumn(line, heading, OutflowName(i) + " Routing", Outflows[i].Target);
    ExportHydroColumns(line, heading, GetOutflow(i));
  }
  // A total kept with the node is read in place: it may share its ordinates with the node's
  // other series.
  if (allColumns || IsPondType(Type))
    ExportHydroColumns(line, heading,
                       OutflowTotal->Count() > 0 ? *OutflowTotal : OutflowsSummed());
  if (allColumns || HasStage()) {
    const THydroStat peak = PrintedPeakElevation();
    AppendCsvUnitColumn(line, heading, "Peak Elevation", unit("Elev"), peak.Value);
    AppendCsvUnitColumn(line, heading, "Peak Elevation Time", unit("RealTime"), peak.Time);
  }
  if (allColumns || HasStorage())
    AppendCsvUnitColumn(line, heading, "Peak Storage", project.VolumeUnit(), PeakStorage());
  if (allColumns || IsRoutingType(Type)) {
    AppendCsvUnitColumn(line, heading, "Start Storage", project.VolumeUnit(), StartStorage());
    AppendCsvUnitColumn(line, heading, "End Storage", project.VolumeUnit(), EndStorage());
  }
}

std::string NodeTableRow(TNode& node, bool heading, bool allColumns, bool commonOnly) {
  std::string line;
  node.ExportRow(line, heading, allColumns, commonOnly);
  // Inflow less outflows is the end's storage and what was detained beyond it less the start's.
  if (!line.empty() && (allColumns || IsRoutingType(node.Type)))
    AppendCsvUnitColumn(line, heading, "End Detained", node.Project->VolumeUnit(), node.EndDetained());
  return line;
}

// ---- Side-file exports ----

void TNode::ExportHydrographTable(const TSideFileText& textOf, bool emptyRaises) {
  if (!IsCalcNode()) return;
  if (!EnsureCalculated()) throw Exception("Calculation error");
  TTableData table(nullptr, "Time", Project, 0);
  table.RowUnits = &Project->GetUnit("RealTime");
  table.Caption = "Hydrograph";
  table.Subject = GetLongLabel();
  const TUnit& flow = Project->GetUnit("Flow1");
  if (Inflow->Count() > 0) AddColumn(table, *Inflow, flow);
  if (HasStorage()) AddColumn(table, *Storage, VolumeUnit());
  // What a full pipe held back beyond its section: with the storage, what its books hold.
  if (THydro* detained = Detained.IfMade(); detained && detained->Count() > 0)
    AddColumn(table, *detained, VolumeUnit());
  if (HasStage()) AddColumn(table, *Elevation, Project->GetUnit("Elev"));
  if (HasMultipleOutflows()) AddColumn(table, *OutflowTotal, flow);
  for (int i = 0; i < OutflowCount; ++i)
    if (GetOutflow(i).Count() > 0) AddColumn(table, GetOutflow(i), flow);
  if (table.IsEmpty() && !emptyRaises) return;
  const std::string event = Project->CurrentEventName();
  if (!event.empty())
    for (const auto& column : table.Columns) column->Title = event + " " + column->Title;
  std::string& text = textOf(NodeSideFileName(*this, ".csv"));
  text = table.CsvText(text, false, Project->ExportFullPrecision());
}

void TNode::ExportHydrographTable() {
  WriteSideFileOf(*this, [this](const TSideFileText& textOf) { ExportHydrographTable(textOf, true); });
}

void TNode::ExportHydrographs(uint8_t what) {
  WriteSideFileOf(*this, [this, what](const TSideFileText& textOf) { ExportHydrographs(what, textOf); });
}

void TNode::ExportHydrographs(uint8_t what, const TSideFileText& textOf) {
  if (!IsCalcNode()) return;
  std::vector<const THydro*> selected;
  if (what & 1) selected.push_back(Inflow.get());
  for (int i = 1; i < OutflowCount; ++i) {
    if (!HasOutflow(i)) continue;
    if ((what & 2) || ((what & 4) && !TargetExists(i))) selected.push_back(&GetOutflow(i));
  }
  if (selected.empty()) return;
  if (!EnsureCalculated()) throw Exception("Calculation error");

  std::string& text = textOf(NodeSideFileName(*this, ".pxe"));
  TStringList lines;
  if (text.empty()) {
    lines.push_back("FileUnits=" + UnitsSystemToStr(Project->FileUnits));
    lines.push_back("Comment=" + GetLabelWithName());
  }
  const double areaFactor = Project->ConversionFactor(Project->FileUnits, TUnitType::Area, false);
  const double flowFactor = Project->ConversionFactor(Project->FileUnits, TUnitType::Flow, false);
  for (const THydro* hydro : selected)
    hydro->WriteToStrings(lines, true, Project->CurrentEventName(), areaFactor, flowFactor);
  text += JoinLinesCRLF(lines);
}

// ---- Report windows ----

TReportWindow* TNode::OpenReport(bool show) {
  if (!IsCalcNode() || !EnsureCalculated()) return nullptr;
  TReportWindow* window = ShellServices().MainWindow->CreateReport(Project, this);
  if (!window) return nullptr;
  AddReportWindow(window);
  if (show) window->Show();
  window->UpdateReport();
  return window;
}

void TNode::ShowReport() {
  if (ReportWindows.empty() || Settings().MultiWindow)
    OpenReport(true);
  else
    ReportWindows.back()->Restore();
}

void TNode::MinimizeReports() { ForEachReportNewestFirst(ReportWindows, &TReportWindow::Minimize); }

void TNode::RestoreReports() { ForEachReportNewestFirst(ReportWindows, &TReportWindow::Restore); }

void TNode::SetReportCalcEvents(bool on) {
  for (TReportWindow* window : ReportWindows) window->SetCalcEvents(on);
}
