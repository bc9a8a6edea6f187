// The subcatchment CSV tables as a whole: their default files, the exports, the combined import
// and what the two imports share.
#include <vector>

#include "exchange/CsvImport.h"
#include "platform/Services.h"
#include "project/Futils.h"
#include "project/Mesg.h"
#include "project/NodeList.h"
#include "project/Sutils.h"
#include "project/TextLines.h"
#include "project/Undo.h"
#include "runoff/Subcat.h"

namespace {

std::string SideCsvName(const TProject& project, const std::string& infix, const char* kind) {
  return project.Path + project.Name + infix + kind + ".csv";
}

// Every subcatchment's rows, in type and number order, written over the file in one step.
void ExportSubcatTable(TProject& project, const std::string& fileName, const std::string& defaultFile,
                       void (TSubcat::*rows)(TStringList&) const) {
  TBusyCursorScope busy;
  const std::string file = fileName.empty() ? defaultFile : project.ResolveFileName(fileName, ".csv");
  project.Nodes.Sort(CompareNodeTypeAndNumber);
  TStringList lines;
  for (const TNode* node : project.Nodes)
    if (const auto* subcat = dynamic_cast<const TSubcat*>(node)) (subcat->*rows)(lines);
  WriteFileAtomic(file, JoinLinesCRLF(lines));
}

bool HoldsTableData(const TSubcat& subcat, uint8_t tables) {
  return ((tables & stSubAreas) && subcat.SubAreaCount() > 0) ||
         ((tables & stSegments) && subcat.TcCount() > 0);
}

}  // namespace

// ---- Default files ----

std::string TProject::SubAreasFileName(const std::string& infix) const {
  return SideCsvName(*this, infix, "SubAreas");
}

std::string TProject::FlowSegsFileName(const std::string& infix) const {
  return SideCsvName(*this, infix, "FlowSegs");
}

std::string TProject::SubcatsFileName(const std::string& infix) const {
  return SideCsvName(*this, infix, "Subcats");
}

// ---- Exports ----

void TProject::ExportSubcatchments() {
  ExportSubAreas({});
  ExportFlowSegments({});
}

void TProject::ExportSubAreas(const std::string& fileName) {
  ExportSubcatTable(*this, fileName, SubAreasFileName(), &TSubcat::ExportSubAreas);
}

void TProject::ExportFlowSegments(const std::string& fileName) {
  ExportSubcatTable(*this, fileName, FlowSegsFileName(), &TSubcat::ExportTcSegments);
}

// ---- Imports ----

void TProject::ImportSubcatchments() {
  SetNodesModified(false);
  // A subcatchment is kept when either file names it: one without segments is absent from the
  // flow-segment table, one without sub-areas from the sub-area table.
  bool touched = RunSubAreaImport(*this, SubAreasFileName(), {});
  RepositionUnplacedNodes();
  touched = RunFlowSegmentImport(*this, FlowSegsFileName()) || touched;
  if (touched) DeleteUntouchedSubcats(*this, stSubAreas | stSegments);
  RepositionUnplacedNodes();
}

void TProject::ImportSubAreas(const std::string& fileName, const TSubAreaImportOptions& options) {
  if (!options.VerifyOnly) SetNodesModified(false);
  if (RunSubAreaImport(*this, fileName, options) && !options.VerifyOnly)
    DeleteUntouchedSubcats(*this, stSubAreas);
}

void TProject::ImportFlowSegments(const std::string& fileName) {
  SetNodesModified(false);
  if (RunFlowSegmentImport(*this, fileName)) DeleteUntouchedSubcats(*this, stSegments);
  RepositionUnplacedNodes();
}

// ---- Shared pieces ----

TCsvTable ReadCsvTable(const TProject& project, const std::string& fileName,
                       const std::string& defaultFile) {
  TCsvTable table;
  table.FileName = fileName.empty() ? defaultFile : project.ResolveFileName(fileName, ".csv");
  TStringList lines;
  LoadLinesFromFile(table.FileName, lines);
  StripUtf8Bom(lines);
  table.Records = JoinCsvRecords(lines);
  if (table.Records.size() < 2) throw Exception("Not enough lines");
  ParseCsvHeadings(table.Records.front().Text, project.CalcSystem, table.Headings);
  return table;
}

void ForEachDataRecord(const TCsvTable& table, TCSVValues& values,
                       const std::function<void(const TCsvRecord&)>& importLine,
                       const std::function<void(int lineNumber, const std::string& message)>& skipped) {
  for (std::size_t r = 1; r < table.Records.size(); ++r) {
    const TCsvRecord& record = table.Records[r];
    if (Trim(record.Text).empty()) continue;
    ParseCsvValues(record.Text, values);
    try {
      importLine(record);
    } catch (const EcsvError& error) {
      skipped(record.LineNumber, error.what());
    }
  }
}

bool TTouchedSubcats::Touch(TSubcat& subcat) {
  if (!FTouched.insert(&subcat).second) return false;
  subcat.RecordUndo(uaNodeEdit, false);
  subcat.Modified = true;
  return true;
}

TSubcat& TTouchedSubcats::Create(TProject& project, const std::string& number) {
  auto& subcat = static_cast<TSubcat&>(*project.CreateNode(ntSubcat, number));
  subcat.SetLargeAreas(project.LargeAreas);
  subcat.Modified = true;
  subcat.RecordUndo(uaNodeNew, false);
  FTouched.insert(&subcat);
  return subcat;
}

int DeleteUntouchedSubcats(TProject& project, uint8_t tables) {
  std::vector<TNode*> doomed;
  for (TNode* node : project.Nodes) {
    const auto* subcat = dynamic_cast<const TSubcat*>(node);
    if (subcat && !node->Modified && !node->Locked && !node->IsImportExcluded(imNil) &&
        HoldsTableData(*subcat, tables))
      doomed.push_back(node);
  }
  for (TNode* node : doomed) {
    node->RecordUndo(uaNodeDelete, false);
    delete node;  // it leaves its project
  }
  if (!doomed.empty()) project.Changed(true, true, true);
  return static_cast<int>(doomed.size());
}

void PostImportMessage(TProject& project, const std::string& text) {
  ShowCalcMessage(text, &project, nullptr, "Current", false);
}

void PostSkippedLines(TProject& project, int count) {
  if (count > 0)
    PostImportMessage(project,
                      NumberedMessage(68, TMesgKind::Warning, IntToStr(count) + " Lines input data skipped"));
}
