// The command protocol: commands queued as they arrive (the program's own command line and those
// of later copies), each parameter acted on by its switch, opening files by extension, and the
// import and export routines the switches and the Project menu share.
#include <QApplication>
#include <QTimer>

#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>

#include "exchange/CsvImport.h"
#include "exchange/DrawingImport.h"
#include "exchange/forms/DrawingImportWindow.h"
#include "platform/EndSignals.h"
#include "platform/qt/QtServices.h"
#include "project/CommandLine.h"
#include "project/Futils.h"
#include "project/GivenFile.h"
#include "project/PXTypes.h"
#include "project/Project.h"
#include "project/ProjectLife.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "reports/ChamberReport.h"
#include "reports/IDFReport.h"
#include "reports/StormReport.h"
#include "reports/UHReport.h"
#include "forms/FileDialogs.h"
#include "shell/Main.h"
#include "platform/qt/Attendance.h"

namespace {

constexpr int CommandRetryMs = 100;  // how soon a waiting command is tried again
constexpr int UnknownFileTypeHelp = 9405;
const char* const CsvFilter = "CSV File (*.csv)|*.csv";

// The command as the ShowCmd message shows it: each quoted parameter on a line of its own.
std::string CommandLines(const std::string& command) {
  std::string text;
  for (std::size_t i = 0; i < command.size(); ++i) {
    text += command[i];
    if (command[i] == '"' && i + 1 < command.size() && command[i + 1] == ' ') {
      text += '\r';
      ++i;
    }
  }
  return text;
}

// The library viewers that open a file of their kind.
struct TViewerKind {
  const char* Extension;
  void (*Show)(TProject* project, const std::string& curve, const std::string& fileName, QWidget* parent);
};
constexpr std::array<TViewerKind, 4> Viewers = {{{".pxr", ShowStormViewer},
                                                 {".puh", ShowUHViewer},
                                                 {".pxi", ShowIDFViewer},
                                                 {".pxc", ShowChamberViewer}}};

// The failure text of a routine: its prefix and the exception's text, with the exception's help
// context when it has one above 0, else the routine's.
void ShowFailure(const std::string& prefix, const std::exception& error, int helpContext) {
  const auto* known = dynamic_cast<const Exception*>(&error);
  const int context = known && known->HelpContext > 0 ? known->HelpContext : helpContext;
  ShowMessageDlg(prefix + error.what(), mtError, mbOK, {}, mrNone, 0, context);
}

}  // namespace

// ---- The queue ----

void TMainForm::PostCommand(const std::string& command) {
  // A halt must not wait for a dialog that may never close: it is the way out of one.
  if (CommandHasSwitch(command, "/H") && CommandsMustWait()) {
    Halt();
    return;
  }
  PendingCommands.push_back(command);
  CommandTimer->start(0);
}

bool TMainForm::CommandsMustWait() const {
  return !Created || FRunningCommand || QApplication::activeModalWidget() != nullptr ||
         TQtEventPumpService::Pumping();
}

void TMainForm::RunPendingCommands() {
  if (PendingCommands.empty()) return;
  if (CommandsMustWait()) {
    CommandTimer->start(CommandRetryMs);
    return;
  }
  FRunningCommand = true;
  // Asked to end by a signal, the program starts nothing more.
  while (!PendingCommands.empty() && !Halted && !TEndSignals::Requested()) {
    const std::string command = PendingCommands.front();
    PendingCommands.pop_front();
    WMUserCommand(command);
  }
  FRunningCommand = false;
  if (EndWhenCommandsDone && PendingCommands.empty() && !Halted && !TEndSignals::Requested()) {
    EndWhenCommandsDone = false;
    CloseUnattended();
  }
}

void TMainForm::CloseUnattended() {
  if (close()) return;
  WriteEmergencyBackups();
  Terminate(ExitCode());
}

// ---- One command ----

void TMainForm::WMUserCommand(const std::string& received) {
  if (isMinimized()) showNormal();
  const std::string command = Trim(received);
  if (command.empty()) return;
  if (Settings().ShowCmd) {
    RaiseWindow(this);
    activateWindow();
    ShowMessageDlg("  RECEIVED COMMAND:\r\r" + CommandLines(command), mtInformation, mbOK | mbYesToAll);
  }
  // The quiet flag holds for the rest of this command.
  bool quiet = false;
  std::string parameter;
  for (std::size_t position = 0;;) {
    position = ScanParam(command, position, parameter);
    if (parameter.empty()) return;
    const TCommandParam split = SplitCommandParam(parameter);
    const bool textFollows = !Trim(command.substr(position)).empty();
    // A failure of one parameter is shown (ending the program unless it is harmless); the next
    // parameter still runs.
    bool halt = false;
    RunHandler([&] {
      const std::string& name = split.Name;
      const std::string& key = split.Switch;
      TProject* current = FCurrentProject;
      if (key.empty()) OpenByExtension(name, quiet || textFollows);
      else if (key == "/S") quiet = true;
      else if (key == "/A") AddProjectFile(current, name, quiet);
      else if (key == "/M") MergeProjectFile(current, name, quiet);
      else if (key == "/XS") ExportSubcatchments(current, quiet);
      else if (key == "/XA") ExportSubAreas(current, name, quiet);
      else if (key == "/XF") ExportFlowSegments(current, name, quiet);
      else if (key == "/IS") ImportSubcatchments(current, quiet);
      else if (key == "/IA") ImportSubAreas(current, name, quiet);
      else if (key == "/IF") ImportFlowSegments(current, name, quiet);
      else if (key == "/IW") ImportWatershed(current, quiet);
      else if (key == "/C") CloseProject(current, quiet);
      else if (key == "/E") {
        // Nobody at the screen can answer a refusal: the program ends all the same, its unsaved
        // work in the backups.
        if (Unattended) {
          EndWhenCommandsDone = false;
          CloseUnattended();
        } else {
          close();
        }
      } else if (key == "/H") {
        halt = true;
        Halt();
      } else {
        ShowMessageDlg("Unknown Pluvexis command line parameter:\r\r" + name + key, mtError, mbOK);
      }
    });
    if (halt || TEndSignals::Requested()) return;
  }
}

bool TMainForm::OpenByExtension(const std::string& fileName, bool quiet) {
  if (!quiet && !Unattended) {
    RaiseWindow(this);
    activateWindow();
  }
  if (RefusedAsFolder(fileName)) return false;
  std::string extension = LowerCase(ExtractFileExt(fileName));
  if (extension.empty()) extension = ".pxp";
  if (extension == ".pxp") return ConfirmNewProjectFile(fileName) && OpenProject(fileName, quiet);
  for (const TViewerKind& viewer : Viewers) {
    if (extension != viewer.Extension) continue;
    // A file named on its own opens in a private project in its folder.
    viewer.Show(nullptr, {}, fileName, this);
    return true;
  }
  ShowMessageDlg("Unknown file type: " + extension, mtError, mbOK | mbHelp, {}, mrNone, 0,
                 UnknownFileTypeHelp);
  return false;
}

// ---- Adding and merging ----

void TMainForm::AddProjectFile(TProject* project, const std::string& fileName, bool quiet) {
  CombineProjectFile(project, fileName, quiet, "No project to ADD to", &TProject::AddProject);
}

void TMainForm::MergeProjectFile(TProject* project, const std::string& fileName, bool quiet) {
  CombineProjectFile(project, fileName, quiet, "No project to MERGE with", &TProject::MergeProject);
}

void TMainForm::CombineProjectFile(TProject* project, const std::string& fileName, bool quiet,
                                   const char* noProject,
                                   void (TProject::*combine)(const std::string&, bool)) {
  if (!project) {
    ShowMessageDlg(noProject, mtError, mbOK);
    return;
  }
  // The project file the name leads to is the one read, or none: never another beside it.
  const std::string file = GivenFile(fileName, ".pxp");
  const std::string refusal = GivenFileRefusal(combine == &TProject::AddProject ? "add" : "merge", fileName,
                                               file, TGivenUse::Read, "a project file");
  if (!refusal.empty()) {
    ShowMessageDlg(refusal, mtError, mbOK, {}, mrNone, 0, OpenErrorHelp);
    return;
  }
  (project->*combine)(file, quiet);
  ActivateProject(project);
  FitView(project->GetExtents(true));
  project->AutoCalculate();
}

// ---- Imports ----

// What one import routine takes: the project it asks for, its failure text and the project's
// import (none for the watershed import, which runs the drawing import with its status window).
struct TImportKind {
  const char* What;  // for EnsureProject
  int HelpContext;
  const char* Failure;  // prefix of the failure message; none: the watershed import's rules
  const char* Operation;
  void (*Run)(TProject& project, const std::string& file);
};

namespace {

constexpr TImportKind WatershedImport{"Watershed Data", 1093, nullptr, "The watershed import", nullptr};
constexpr TImportKind SubcatchmentImport{
    "Subcatchment Data", 1090, "Subcatchment import failed:\r\r", "The subcatchment import",
    [](TProject& project, const std::string&) { project.ImportSubcatchments(); }};
constexpr TImportKind SubAreaImport{"Sub-Areas", 1091, "Sub-Areas import failed:\r\r", "The sub-area import",
                                    [](TProject& project, const std::string& file) {
                                      project.ImportSubAreas(file);
                                      project.RepositionUnplacedNodes();
                                    }};
constexpr TImportKind FlowSegmentImport{
    "Flow Segments", 1092, "Flow Segment import failed:\r\r", "The flow segment import",
    [](TProject& project, const std::string& file) { project.ImportFlowSegments(file); }};

// The logs the table imports of this run of the program have written: a later import adds its
// record to its project's (a script's sub-area then flow-segment import, a user's one after
// another), so that what an earlier import's message says the log holds stays in it.
std::set<std::string>& ImportLogsWritten() {
  static std::set<std::string> logs;
  return logs;
}

// Writes the import's record as its log, after what the log holds when this run wrote it before,
// and, unattended, says on standard error how many lines it skipped, with the log's name; a log
// that cannot be written is said instead.
void LeaveImportRecord(const TProject& project, const TImportKind& kind, const std::string& file,
                       const TImportRecordScope& record, const std::string& failure, bool unattended) {
  std::string log, said;
  try {
    const bool writtenBefore = ImportLogsWritten().contains(DrawingImportLogName(project));
    // The tables it read, or, where it failed before reading any, the one it was given.
    const std::vector<std::string> files =
        !record.Files.empty() ? record.Files : file.empty() ? std::vector<std::string>() : std::vector<std::string>{file};
    log = WriteImportRecord(project, ImportRecordHeading(kind.Operation, files), record, failure, writtenBefore);
    if (!log.empty()) ImportLogsWritten().insert(log);
  } catch (const Exception& error) {
    said = kind.Operation + std::string(": its log was not written: ") + error.Message;
  }
  if (said.empty() && log.empty()) return;
  if (said.empty()) {
    const std::string lines = record.Skipped == 1 ? "1 line" : IntToStr(record.Skipped) + " lines";
    said = kind.Operation +
           (!failure.empty()      ? std::string(" changed nothing; why is in ")
            : record.Skipped > 0 ? ": " + lines + " skipped or refused, each named in "
                                  : std::string(": no line skipped; its messages are in ")) +
           log;
  }
  if (unattended) {
    std::fputs((ModelTextToTerminal(said) + "\n").c_str(), stderr);
    std::fflush(stderr);
  }
}

// Unattended, what a drawing import made, deleted, kept and skipped is counted on standard error
// with the log that names each, as the table imports count their lines.
void TellDrawingOutcome(const TImportKind& kind, const TDrawingImportOutcome& outcome) {
  if (outcome.Log.empty()) return;
  const std::string counts = outcome.Counts();
  const std::string said = kind.Operation + (counts.empty() ? std::string(": no subcatchment made, deleted or kept, no "
                                                                          "piece skipped; its messages are in ")
                                                            : ": " + counts + ", each named in ") +
                           outcome.Log;
  std::fputs((ModelTextToTerminal(said) + "\n").c_str(), stderr);
  std::fflush(stderr);
}

void ShowImportFailure(const TImportKind& kind, const std::exception& error) {
  const std::string text = error.what();
  if (kind.Failure) {
    ShowMessageDlg(kind.Failure + text, mtError, mbOK, {}, mrNone, 0, kind.HelpContext);
    return;
  }
  const auto* known = dynamic_cast<const Exception*>(&error);
  if (known && known->HelpContext > 0)
    ShowMessageDlg(text, mtError, mbOK, {}, mrNone, 0, known->HelpContext);
  else if (text.starts_with("Layer"))
    ShowMessageDlg(text, mtError, mbOK, {}, mrNone, 0, 9187);
  else
    ShowMessageDlg("Watershed import failed:\r\r" + text, mtError, mbOK, {}, mrNone, 0, 9189);
}

// Whether to go on: always when quiet, else the user's OK (which a suppressed question gives).
bool Confirmed(bool quiet, const std::string& question, int suppressBit, int helpContext) {
  return quiet || ShowMessageDlg(question, mtConfirmation, mbOK | mbCancel, {}, mrOk, suppressBit,
                                 helpContext) == mrOk;
}

// The file of a CSV import: the given one, the project's default one when quiet, else the
// user's choice, offered in the project's folder where its exports are written; false when the
// user cancels.
bool ChooseImportFile(std::string& fileName, bool quiet, TProject* project, const std::string& title) {
  if (!fileName.empty() || (quiet && project)) return true;
  TFileDialogRequest request;
  request.Title = title;
  request.Folder = project && !project->Path.empty() ? project->Path : Settings().ProjPath;
  request.Filter = CsvFilter;
  request.MustExist = true;
  return FileDialogs().OpenFile(request, fileName);
}

}  // namespace

void TMainForm::RunImport(TProject* project, const TImportKind& kind, const std::string& file,
                          bool quiet) {
  if (!project) project = EnsureProject(kind.What, kind.HelpContext);
  if (!project) return;
  // A table import leaves its messages beside the project, as the drawing import leaves its log:
  // run from the command line nobody may read the message window, and from the menu the
  // calculation that follows the import empties it (at once for an open report).
  std::optional<TImportRecordScope> record;
  if (&kind != &WatershedImport) record.emplace();
  TDrawingImportOutcome outcome;
  try {
    if (&kind == &WatershedImport)
      outcome = RunWatershedImport(this, *project, quiet);
    else
      kind.Run(*project, file);
  } catch (const std::exception& error) {
    if (record) LeaveImportRecord(*project, kind, file, *record, error.what(), Unattended);
    ShowImportFailure(kind, error);
    return;
  }
  if (record) LeaveImportRecord(*project, kind, file, *record, {}, Unattended);
  if (Unattended) TellDrawingOutcome(kind, outcome);
  ActivateProject(project);
  FitView(project->GetExtents(true));
  project->AutoCalculate();
}

void TMainForm::ImportWatershed(TProject* project, bool quiet) {
  if (Confirmed(quiet, "Import watershed data into current project?", 25, WatershedImport.HelpContext))
    RunImport(project, WatershedImport, {}, quiet);
}

void TMainForm::ImportSubcatchments(TProject* project, bool quiet) {
  if (Confirmed(quiet, "Import subcatchment data from default files?", 26, SubcatchmentImport.HelpContext))
    RunImport(project, SubcatchmentImport, {}, quiet);
}

void TMainForm::ImportSubAreas(TProject* project, const std::string& fileName, bool quiet) {
  std::string file = fileName;
  if (ChooseImportFile(file, quiet, project, "Import Sub-Area data")) RunImport(project, SubAreaImport, file, quiet);
}

void TMainForm::ImportFlowSegments(TProject* project, const std::string& fileName, bool quiet) {
  std::string file = fileName;
  if (ChooseImportFile(file, quiet, project, "Import Flow Segments"))
    RunImport(project, FlowSegmentImport, file, quiet);
}

// ---- Exports: they need a project; without one they do nothing ----

namespace {

struct TExportKind {
  const char* Title;  // of the save dialog; none: the default files, confirmed instead
  int HelpContext;
  const char* Failure;
  std::string (TProject::*DefaultFile)(const std::string& infix) const;  // none: both files
  void (*Run)(TProject& project, const std::string& file);
};

constexpr TExportKind SubcatchmentExport{
    nullptr, 1130, "Subcatchment export failed:\r\r", nullptr,
    [](TProject& project, const std::string&) { project.ExportSubcatchments(); }};
constexpr TExportKind SubAreaExport{
    "Export Sub-Areas to:", 1131, "Sub-Area export failed:\r\r", &TProject::SubAreasFileName,
    [](TProject& project, const std::string& file) { project.ExportSubAreas(file); }};
constexpr TExportKind FlowSegmentExport{
    "Export Flow Segments to:", 1132, "Flow segment export failed:\r\r", &TProject::FlowSegsFileName,
    [](TProject& project, const std::string& file) { project.ExportFlowSegments(file); }};

// Whether to go on, with the file when the export writes one: the given file, the project's
// default one when quiet, else the user's choice in the project's folder.
bool ChooseExport(const TExportKind& kind, const TProject& project, std::string& fileName, bool quiet) {
  if (!kind.Title)
    return Confirmed(quiet, "Export subcatchment data to default files?", 27, kind.HelpContext);
  if (!fileName.empty() || quiet) return true;
  TFileDialogRequest request;
  request.Title = kind.Title;
  request.Folder = project.Path;
  request.FileName = ExtractFileName((project.*kind.DefaultFile)("-"));
  request.Filter = CsvFilter;
  request.DefaultExt = "csv";
  // The dialog asked about the name as typed; the file written may be another ("R.old" writes
  // R.old.csv), asked about in its turn.
  return FileDialogs().SaveFile(request, fileName) &&
         MayReplaceGivenFile(TableExportFile(project, fileName), fileName);
}

void RunExport(TProject* project, const TExportKind& kind, const std::string& fileName, bool quiet) {
  std::string file = fileName;
  if (!project || !ChooseExport(kind, *project, file, quiet)) return;
  try {
    kind.Run(*project, file);
  } catch (const std::exception& error) {
    ShowFailure(kind.Failure, error, kind.HelpContext);
    return;
  }
  // The default files were chosen by no one: the user is told where they went.
  if (!kind.Title && !quiet)
    ShowMessageDlg("Subcatchment data exported to:\r\r" + project->SubAreasFileName("-") + "\r" +
                       project->FlowSegsFileName("-"),
                   mtInformation, mbOK, {}, mrNone, 0, kind.HelpContext);
}

}  // namespace

void TMainForm::ExportSubcatchments(TProject* project, bool quiet) {
  RunExport(project, SubcatchmentExport, {}, quiet);
}

void TMainForm::ExportSubAreas(TProject* project, const std::string& fileName, bool quiet) {
  RunExport(project, SubAreaExport, fileName, quiet);
}

void TMainForm::ExportFlowSegments(TProject* project, const std::string& fileName, bool quiet) {
  RunExport(project, FlowSegmentExport, fileName, quiet);
}
