// The import commands of the Project menu.
#include "exchange/forms/ImportCommands.h"

#include "exchange/Import5.h"
#include "exchange/TR20Import.h"
#include "exchange/forms/ImportStatus.h"
#include "project/Futils.h"
#include "project/Mesg.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Utils.h"
#include "shell/FileDialogs.h"
#include "shell/Main.h"
#include "shell/Sel5.h"

namespace {

const char* const ProjectFilter = "Pluvexis Projects (*.pxp)|*.pxp";

// The new project's file, proposed beside the source under the given name: empty when the
// user cancels or the file is open now (which is said).
std::string AskNewProjectFile(TMainForm& main, const std::string& proposed) {
  TFileDialogRequest request;
  request.Title = "Save " + ExtractFileName(proposed) + " As";
  request.Folder = ExtractFilePath(proposed);
  request.FileName = ExtractFileName(proposed);
  request.Filter = ProjectFilter;
  request.DefaultExt = "pxp";
  std::string file;
  if (!FileDialogs().SaveFile(request, file)) return {};
  file = ForceExtension(file, ".pxp");
  for (TProject* open : main.OpenProjects) {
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

TProject* ImportTR20Command(TMainForm& main) {
  const std::string tr20 = SelectTR20File();
  if (tr20.empty()) return nullptr;
  const std::string projectFile = AskNewProjectFile(main, ChangeFileExt(tr20, ".pxp"));
  if (projectFile.empty()) return nullptr;
  TTR20ImportResult result;
  {
    TImportStatusForm status(&main, "Importing " + ExtractFileName(tr20));
    try {
      result = ImportTR20ToFile(tr20, projectFile, &status);
    } catch (const EImportCancelled&) {
      return nullptr;  // nothing was written
    } catch (const std::exception& error) {
      status.hide();
      ShowMessageDlg(error.what(), mtError, mbOK);
      return nullptr;
    }
    status.Finish();
  }
  if (!result.FailureMessage.empty())
    ShowMessageDlg("TR-20 Import Failed: " + result.FailureMessage, mtError, mbOK, {}, mrNone, 0,
                   TR20ImportFailedHelp);
  TProject* project = main.OpenProject(projectFile, false);
  if (!project) return nullptr;
  main.ActivateProject(project);
  // The deck has no diagram: its nodes are placed on opening, away from the template's view.
  main.DiagZoomFullExecute();
  for (const std::string& message : result.Messages)
    ShowCalcMessage(message, project, nullptr, "Current", false);
  return project;
}

TProject* ImportEarlierProjectCommand(TMainForm& main) {
  TSel5Form picker(&main);
  if (picker.exec() != QDialog::Accepted) return nullptr;
  const std::string projectFile =
      AskNewProjectFile(main, IncludeTrailingSlash(Settings().ProjPath) + picker.ProjectName + ".pxp");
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
  TProject* project = main.OpenProject(projectFile, false);
  if (project) main.ActivateProject(project);
  return project;
}
