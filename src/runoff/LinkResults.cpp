// What a calculated link shows outside its calculation: its listing lines and its columns of the
// all-nodes table.
#include "project/Csv.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/Uunits.h"
#include "runoff/Link.h"

namespace {

std::string Labelled(const TProject& project, const char* unit, double value) {
  return project.GetUnit(unit).FormatValue(value, true);
}

}  // namespace

void TLink::ExportRow(std::string& line, bool heading, bool allColumns, bool commonOnly) {
  const std::size_t start = line.size();
  TNode::ExportRow(line, heading, allColumns, commonOnly);
  if (line.size() == start || commonOnly) return;
  const TProject& project = *Project;
  if (heading) {
    AppendCsvHeading(line, "Link Type");
  } else {
    std::string type = "Internal";
    if (LinkType == TLinkType::Manual) {
      const THydro* table = CurrentManualHydrograph();
      type = "Manual: " + IntToStr(table ? table->Count() : 0) + " points";
    } else if (LinkType == TLinkType::File) {
      type = "File: " + File + " " + FileHydro;
    }
    AppendCsvField(line, type);
  }
  const TUnit& flow = project.GetUnit("Flow1");
  AppendCsvUnitColumn(line, heading, "Flow Threshold", flow, Threshold);
  AppendCsvUnitColumn(line, heading, "Flow Limit", flow, FlowLimit);
  AppendCsvUnitColumn(line, heading, "Discharge Multiplier", project.GetUnit("DischMult"), DischMult);
  AppendCsvUnitColumn(line, heading, "Start Time", project.GetUnit("RealTime"), TimeStart);
  AppendCsvUnitColumn(line, heading, "End Time", project.GetUnit("RealTime"), TimeEnd);
  AppendCsvUnitColumn(line, heading, "Slice Volume", project.VolumeUnit(), SliceVol);
  AppendCsvUnitColumn(line, heading, "Time Multiplier", project.GetUnit("TimeMult"), TimeMult);
  AppendCsvUnitColumn(line, heading, "Time Lag", project.GetUnit("TravTime"), TimeLag);
}

std::string TLink::GetListingResults() {
  if (!IsDescribed()) return {};
  const TProject& project = *Project;
  std::string text;
  if (LinkType == TLinkType::Manual)
    text = "Manual Hydrograph";
  else if (LinkType == TLinkType::File)
    text = SourceEvent + " " + FileHydro + " " + " Imported from  " + File;
  if (Threshold > 0) text += "  above " + Labelled(project, "LinkFlow", Threshold);
  if (FlowLimit > 0) text += "  below " + Labelled(project, "LinkFlow", FlowLimit);
  if (DischMult != 1) text += "  x " + Labelled(project, "DischMult", DischMult);
  if (TimeLag > 0) text += "  delayed by " + Labelled(project, "TravTime", TimeLag);
  if (TimeStart > 0) text += " after " + Labelled(project, "RealTime", TimeStart);
  if (TimeEnd > 0) text += " before " + Labelled(project, "RealTime", TimeEnd);
  if (SliceVol > 0) text += " first " + VolumeUnit().FormatValue(SliceVol, true);
  return text;
}

std::string TLink::GetListingDescription() {
  const THydroArea& area = Source->Area();
  if (area.Total <= 0) return {};
  std::string text = "Area= " + AreaUnit().FormatValue(area.Total, true);
  const double impervious = Source->AreaFractions().Impervious;
  if (impervious > 0) text += "  " + Labelled(*Project, "AreaPercent", impervious) + " Imperv.";
  return text;
}
