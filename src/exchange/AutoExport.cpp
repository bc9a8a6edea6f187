// What a closing project writes beside itself: the picture of its diagram, the subcatchment
// tables, the nodes' hydrograph files, the all-nodes and per-type tables and the hydrograph
// tables, for the current rainfall event or every one.
#include "exchange/AutoExport.h"

#include <sys/stat.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/FileWrite.h"
#include "platform/MessageDialog.h"
#include "platform/TextCodec.h"
#include "project/NodeTableRow.h"
#include "project/Utils.h"
#include "platform/Services.h"
#include "project/Csv.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/Sutils.h"
#include "project/TextLines.h"

namespace {

std::string TableFileName(const TProject& project, const std::string& suffix) {
  return project.Path + project.Name + "~" + suffix + ".csv";
}

// What stands under a side file's name after the export left it alone.
std::string WhatStandsNow(const std::string& fileName) {
  struct stat status {};
  if (lstat(fileName.c_str(), &status) != 0) return "; no file stands under its name";
  if (S_ISLNK(status.st_mode)) return "; the link stands as it was, nothing written through it";
  return "; it keeps what it held before the export";
}

// The side files of one export, each gathered whole over every event before any is written: a
// file written an event at a time would be left holding some of the events when a later write
// failed (a full disk), and a project whose link reads it would take that for the whole. Each
// holds this export's text alone, whatever stands under its name (an earlier run's file put back
// by a sync client, the side files of a project saved over): a link reading it must never take an
// older run's storm for this one's.
class TExportFiles {
public:
  explicit TExportFiles(const TProject& project) : FProjectFile(project.ProjectFileName()) {}

  // The text this export put in the file so far: empty when first asked, never read from disk.
  // Every file asked for is written, also with no text. A name that holds anything but the user's
  // own regular file (a link, even the user's own) is refused by the write itself, looked at just
  // before it puts the file in place: it is named, and what was gathered for it dropped.
  std::string& Text(const std::string& fileName) { return FTexts[fileName]; }

  // Runs one node's export into the text of its file. A failure once the file is known (its
  // earlier text refuses this event's table) is that file's alone: it is named and the others go
  // on. One before any file is asked for (the node's calculation) stops the whole export.
  void Gather(const std::function<void(const TNode::TSideFileText&)>& exportText) {
    std::string asked;
    try {
      exportText([&](const std::string& fileName) -> std::string& {
        asked = fileName;
        return Text(fileName);
      });
    } catch (const Exception& error) {
      if (asked.empty()) throw;
      Fail(asked, error.Message);
    }
  }

  // Writes each file whole beside its old one and puts it in place (WriteFileAtomic): a file
  // that cannot be written keeps what it held, when one stood there (the opening of the project
  // removes its side files). Every failure, each naming its file and what stands there now.
  std::vector<std::string> Write() const {
    std::vector<std::string> failures;
    for (const auto& [fileName, text] : FTexts) {
      std::string failure;
      if (const auto failed = FFailures.find(fileName); failed != FFailures.end()) {
        failure = "Cannot write file \"" + fileName + "\": " + failed->second;
      } else {
        try {
          WriteFileAtomic(fileName, text, FProjectFile);
          continue;
        } catch (const Exception& error) {
          failure = error.Message;
        }
      }
      failures.push_back(failure + WhatStandsNow(fileName));
    }
    return failures;
  }

private:
  void Fail(const std::string& fileName, const std::string& reason) {
    FFailures.try_emplace(fileName, reason);
  }

  std::string FProjectFile;  // the files get no wider permissions than it
  std::map<std::string, std::string> FTexts;  // by name: written in a stable order
  std::map<std::string, std::string> FFailures;  // by name: the first reason it is not written
};

std::string RowOf(TNode& node, bool heading, bool allColumns, bool commonOnly) {
  std::string line = NodeTableRow(node, heading, allColumns, commonOnly);
  if (line.empty()) throw Exception("Calculation error");
  return line;
}

constexpr TNodeType TableTypes[] = {ntSubcat, ntReach, ntPond, ntLink};

// Hydrograph side files of every node for the current event (export bits 0 to 2).
void ExportHydrographs(TProject& project, TExportFiles& files) {
  const auto what = static_cast<uint8_t>(project.Export.to_ulong() & 7);
  if (what == 0) return;
  TBusyCursorScope busy;
  for (TNode* node : project.Nodes)
    files.Gather([&](const TNode::TSideFileText& textOf) { node->ExportHydrographs(what, textOf); });
}

// The all-nodes table and the per-type tables, appended to their side files.
void ExportAllNodes(TProject& project, TExportFiles& files) {
  if (!project.Export.test(exNodeTables)) return;
  TBusyCursorScope busy;
  const TCsvFullPrecisionScope precision(project.ExportFullPrecision());
  project.Nodes.Sort(CompareNodeTypeAndNumber);
  std::vector<TNode*> calculable;
  for (TNode* node : project.Nodes)
    if (node->IsCalcNode()) calculable.push_back(node);

  // A table is asked for only with a row to hold: a project without links gets no empty
  // ~Link.csv that would pass for an export that failed.
  if (calculable.empty()) return;
  // Every type's rows share the common columns, so one heading serves the whole table.
  std::string& all = files.Text(TableFileName(project, "AllNodes"));
  TStringList rows;
  if (all.empty()) rows.push_back(RowOf(*calculable.back(), true, true, true));
  for (TNode* node : calculable) rows.push_back(RowOf(*node, false, true, true));
  // Written in UTF-8 as every exported table is, so "m³/s" and a name's accents read the same in
  // any program; each event's rows are converted as they are added.
  all += ModelTextToUtf8(JoinLinesCRLF(rows));

  const bool allColumns = project.Export.test(exAllColumns);
  for (TNodeType type : TableTypes) {
    TStringList lines;
    std::string* table = nullptr;
    for (TNode* node : calculable) {
      if (node->Type != type) continue;
      if (!table) {
        table = &files.Text(TableFileName(project, NodeTypeToStr(type)));
        if (table->empty()) lines.push_back(RowOf(*node, true, allColumns, false));
      }
      lines.push_back(RowOf(*node, false, allColumns, false));
    }
    if (table) *table += ModelTextToUtf8(JoinLinesCRLF(lines));
  }
}

// Every calculable node's hydrograph table, appended to its side file.
void ExportNodeTables(TProject& project, TExportFiles& files) {
  if (!project.Export.test(exHydroTables)) return;
  TBusyCursorScope busy;
  for (TNode* node : project.Nodes)
    files.Gather([&](const TNode::TSideFileText& textOf) { node->ExportHydrographTable(textOf); });
}

// Says every file that could not be written; each stands as it was, or is not there.
void SayUnwrittenFiles(const std::vector<std::string>& failures) {
  std::string text = "Automatic export failed:\r\r" +
                     (failures.size() == 1
                          ? std::string("This file was not written:")
                          : "These " + IntToStr(static_cast<int64_t>(failures.size())) +
                                " files were not written:") +
                     "\r";
  for (const std::string& failure : failures) text += "\r" + failure;
  ShowMessageDlg(text, mtError, mbOK);
}

}  // namespace

TProjectAutoExport::TProjectAutoExport() { SetAutoExportService(this); }

TProjectAutoExport::~TProjectAutoExport() { SetAutoExportService(nullptr); }

bool TProjectAutoExport::AutoExport(TProject& project) { return project.AutoExport(DiagramExport); }

bool TProject::AutoExport(const std::function<bool(TProject&)>& diagramExport) {
  TExportFiles files(*this);
  // A file that cannot be written is that file's failure alone, the picture's and the sub-area
  // and segment tables' as much as the results': a link under one name never costs the others.
  std::vector<std::string> failures;
  const auto alone = [&](const std::function<void()>& write) {
    try {
      write();
    } catch (const Exception& error) {
      failures.push_back(error.Message);
    }
  };
  try {
    ClearSizingOptions();
    // The picture's own failure is shown as it happens, with its file and reason.
    if (Export.test(exDiagram) && diagramExport && !diagramExport(*this))
      failures.push_back("The diagram's picture (said above)");
    if (Export.test(exSubcats)) {
      alone([&] { ExportSubAreas({}); });
      alone([&] { ExportFlowSegments({}); });
    }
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
    if (events == 0) ExportHydrographs(*this, files);
    if (events == 0 || !allEvents) {
      ExportAllNodes(*this, files);
      ExportNodeTables(*this, files);
    }
    for (const std::string& event : EventNames()) {
      SelectEvent(event);
      calculate();
      ExportHydrographs(*this, files);
      if (allEvents) {
        ExportAllNodes(*this, files);
        ExportNodeTables(*this, files);
      }
    }
  } catch (const std::exception& error) {
    // Nothing of the tables and hydrograph files is written: what they hold so far lacks events.
    const std::string stem = Path + Name + "~";
    std::string text = "Automatic export failed:\r\r" +
                       FailureMessage(error, "while exporting the results of " + ProjectFileName() +
                                                 ": none of its tables and hydrograph files (" + stem +
                                                 "*.csv, " + stem + "*.pxe) was written; those that stood "
                                                 "there keep what they held");
    for (const std::string& failure : failures) text += "\r" + failure;
    ShowMessageDlg(text, mtError, mbOK);
    return false;
  }
  const std::vector<std::string> written = files.Write();
  failures.insert(failures.end(), written.begin(), written.end());
  if (failures.empty()) return true;
  SayUnwrittenFiles(failures);
  return false;
}
