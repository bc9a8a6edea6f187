// The import commands of the Project menu.
#include "exchange/forms/ImportCommands.h"

#include "exchange/Import5.h"
#include "exchange/TR20Import.h"
#include "exchange/forms/ImportStatus.h"
#include "exchange/forms/Sel5.h"
#include "forms/FileDialogs.h"
#include "project/Futils.h"
#include "project/GivenFile.h"
#include "project/Mesg.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Utils.h"

namespace {

const char* const ProjectFilter = "Pluvexis Projects (*.pxp)|*.pxp";

// The new project's file, proposed beside the source under the given name: empty when the
// user cancels or the file is open now (which is said).
std::string AskNewProjectFile(const TImportHost& host, const std::string& proposed) {
  TFileDialogRequest request;
  request.Title = "Save " + ExtractFileName(proposed) + " As";
  request.Folder = ExtractFilePath(proposed);
  request.FileName = ExtractFileName(proposed);
  request.Filter = ProjectFilter;
  request.DefaultExt = "pxp";
  std::string typed;
  if (!FileDialogs().SaveFile(request, typed)) return {};
  // The dialog asked about the name as typed; the file written is the one it leads to, asked
  // about where it is another ("R.old" writes R.old.pxp).
  const std::string file = FileToWrite(typed, ".pxp", "a project file", typed);
  if (file.empty()) return {};
  for (TProject* open : host.OpenProjects()) {
    if (SameFile(open->ProjectFileName(), file)) {
      ShowMessageDlg(file + " is open; close it before importing over it.", mtError, mbOK);
      return {};
    }
  }
  return file;
}

}  // namespace

std::string SelectTR20File() {
  TFileDialogRequest request;
  request.Title = "Select TR-20 File:";
  request.Folder = NativeFileName(Settings().TR20Path);
  request.Filter =
      "All TR-20 Files (*.dat;*.inp)|*.dat;*.inp|DOS TR-20 Files (*.dat)|*.dat|Win TR-20 Files (*.inp)|*.inp";
  request.MustExist = true;
  std::string file;
  if (!FileDialogs().OpenFile(request, file)) return {};
  Settings().TR20Path = IncludeTrailingSlash(ExtractFilePath(file));
  return file;
}

TProject* ImportTR20Command(TImportHost& host) {
  const std::string tr20 = SelectTR20File();
  if (tr20.empty()) return nullptr;
  const std::string projectFile = AskNewProjectFile(host, ChangeFileExt(tr20, ".pxp"));
  if (projectFile.empty()) return nullptr;
  TTR20ImportResult result;
  {
    TImportStatusForm status(host.Window(), "Importing " + ExtractFileName(tr20));
    try {
      result = ImportTR20ToFile(tr20, projectFile, &status);
    } catch (const EImportCancelled&) {
      return nullptr;  // nothing was written
    } catch (const std::exception& error) {
      status.hide();
      ShowMessageDlg(error.what(), mtError, mbOK);
      return nullptr;
    }
    if (!result.FailureMessage.empty()) {
      status.hide();
      ShowMessageDlg("TR-20 Import Failed: " + result.FailureMessage, mtError, mbOK, {}, mrNone, 0,
                     TR20ImportFailedHelp);
      return nullptr;  // nothing was written
    }
    for (const std::string& message : result.Messages) status.Log(message);
    status.Finish();
  }
  TProject* project = host.OpenImportedProject(projectFile);
  if (!project) return nullptr;
  // The deck has no diagram: its nodes are placed on opening, away from the template's view.
  host.ShowWholeDiagram();
  for (const std::string& message : result.Messages)
    ShowCalcMessage(message, project, nullptr, "Current", false);
  return project;
}

TProject* ImportEarlierProjectCommand(TImportHost& host) {
  TSel5Form picker(host.Window());
  if (picker.exec() != QDialog::Accepted) return nullptr;
  const std::string projectFile =
      AskNewProjectFile(host, IncludeTrailingSlash(Settings().ProjPath) + picker.ProjectName + ".pxp");
  if (projectFile.empty()) return nullptr;
  std::vector<std::string> missing;
  try {
    missing = ImportVersion5Project(picker.ProjectFile, projectFile);
  } catch (const std::exception& error) {
    ShowMessageDlg(error.what(), mtError, mbOK);
    return nullptr;
  }
  for (const std::string& name : missing)
    ShowMessageDlg("Rainfall file not found: " + name + "\rSupply it before calculating.", mtWarning, mbOK);
  return host.OpenImportedProject(projectFile);
}
