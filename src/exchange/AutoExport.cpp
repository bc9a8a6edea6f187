// What a closing project writes beside itself: the picture of its diagram, the subcatchment
// tables, the nodes' hydrograph files, the all-nodes and per-type tables and the hydrograph
// tables, for the current rainfall event or every one.
#include "exchange/AutoExport.h"

#include "platform/MessageDialog.h"
#include "project/Utils.h"
#include "platform/Services.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/TextLines.h"

namespace {

std::string TableFileName(const TProject& project, const std::string& suffix) {
  return project.Path + project.Name + "~" + suffix + ".csv";
}

// The lines added at the end of the file by replacing it whole, so a failed write leaves what the
// earlier events wrote; a missing file is made, also for no lines, no more readable than the
// project.
void AppendToSideFile(const TProject& project, const std::string& fileName,
                      const TStringList& lines) {
  const std::string earlier = FileExists(fileName) ? ReadFileToString(fileName) : std::string();
  WriteFileAtomic(fileName, earlier + JoinLinesCRLF(lines), project.ProjectFileName());
}

std::string RowOf(TNode& node, bool heading, bool allColumns, bool commonOnly) {
  std::string line;
  node.ExportRow(line, heading, allColumns, commonOnly);
  if (line.empty()) throw Exception("Calculation error");
  return line;
}

constexpr TNodeType TableTypes[] = {ntSubcat, ntReach, ntPond, ntLink};

}  // namespace

TProjectAutoExport::TProjectAutoExport() { SetAutoExportService(this); }

TProjectAutoExport::~TProjectAutoExport() { SetAutoExportService(nullptr); }

bool TProjectAutoExport::AutoExport(TProject& project) { return project.AutoExport(DiagramExport); }

bool TProject::AutoExport(const std::function<bool(TProject&)>& diagramExport) {
  try {
    ClearSizingOptions();
    if (Export.test(exDiagram) && diagramExport && !diagramExport(*this)) return false;
    if (Export.test(exSubcats)) ExportSubcatchments();
    // The results' exports read every calculable node: one run calculates them all (over
    // threads where it may), not a run a node as each row asks for one.
    const bool results = (Export.to_ulong() & 7) != 0 || Export.test(exNodeTables) ||
                         Export.test(exHydroTables);
    const auto calculate = [&] {
      if (results && !CalculateAll()) throw Exception("Calculation error");
    };
    const int events = EventCount();
    const bool allEvents = Export.test(exAllEvents);
    if (events == 0 || !allEvents) calculate();
    if (events == 0) ExportHydrographs();
    if (events == 0 || !allEvents) {
      ExportAllNodes();
      ExportNodeTables();
    }
    for (const std::string& event : EventNames()) {
      SelectEvent(event);
      calculate();
      ExportHydrographs();
      if (allEvents) {
        ExportAllNodes();
        ExportNodeTables();
      }
    }
    return true;
  } catch (const std::exception& error) {
    ShowMessageDlg(std::string("Automatic export failed:\r\r") + error.what(), mtError, mbOK);
    return false;
  }
}

void TProject::ExportHydrographs() {
  const auto what = static_cast<uint8_t>(Export.to_ulong() & 7);
  if (what == 0) return;
  TBusyCursorScope busy;
  for (TNode* node : Nodes) node->ExportHydrographs(what);
}

void TProject::ExportAllNodes() {
  if (!Export.test(exNodeTables)) return;
  TBusyCursorScope busy;
  Nodes.Sort(CompareNodeTypeAndNumber);
  std::vector<TNode*> calculable;
  for (TNode* node : Nodes)
    if (node->IsCalcNode()) calculable.push_back(node);

  // Every type's rows share the common columns, so one heading serves the whole table.
  const std::string allFile = TableFileName(*this, "AllNodes");
  TStringList all;
  if (!FileExists(allFile) && !calculable.empty())
    all.push_back(RowOf(*calculable.back(), true, true, true));
  for (TNode* node : calculable) all.push_back(RowOf(*node, false, true, true));
  AppendToSideFile(*this, allFile, all);

  const bool allColumns = Export.test(exAllColumns);
  for (TNodeType type : TableTypes) {
    const std::string file = TableFileName(*this, NodeTypeToStr(type));
    const bool isNew = !FileExists(file);
    TStringList lines;
    for (TNode* node : calculable) {
      if (node->Type != type) continue;
      if (isNew && lines.empty()) lines.push_back(RowOf(*node, true, allColumns, false));
      lines.push_back(RowOf(*node, false, allColumns, false));
    }
    AppendToSideFile(*this, file, lines);
  }
}

void TProject::ExportNodeTables() {
  if (!Export.test(exHydroTables)) return;
  TBusyCursorScope busy;
  for (TNode* node : Nodes) node->ExportHydrographTable();
}
