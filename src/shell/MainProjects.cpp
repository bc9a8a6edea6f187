// The open projects as tabs, and the commands of the Project menu.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QTabBar>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "exchange/forms/ImportCommands.h"
#include "platform/qt/QtServices.h"
#include "project/DiagDisp.h"
#include "project/Futils.h"
#include "project/GivenFile.h"
#include "project/Project.h"
#include "project/ProjectLife.h"
#include "project/Settings.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "forms/FileDialogs.h"
#include "forms/DiagramBox.h"
#include "shell/Main.h"

namespace {

// Keeps the open projects and the tab bar in step: place i in OpenProjects is tab i, and
// FCurrentProject is the project of the selected tab, or null when there is none. The menu
// handlers ask for a file name and pass it to methods that take one, which check the name before
// opening, saving, renaming or deleting. Code that moves tabs blocks the bar's signals and then
// updates FCurrentProject itself, so a list change is never answered halfway through. Switching
// tabs by hand also calculates the new project; switching from code leaves that to the caller.
const char* const ProjectFilter = "Pluvexis Project (*.pxp)|*.pxp";
constexpr int DeleteHelp = 1070;
constexpr int PropertiesHelp = 1100;
// The Properties box lists at most this many entries of a project's Sources, taken from the end of
// the list.
constexpr int HistoryLines = 20;

// The system's temporary folder (or one inside it) is no place to remember as the projects folder.
bool InTemporaryFolder(const std::string& folder) {
  const std::string temporary = GetTempFolder();
  // A plain comparison of the leading text. The slash added to the folder lets "/tmp" match a
  // temporary folder spelled "/tmp/", which it would otherwise be too short to do.
  return IncludeTrailingSlash(folder).compare(0, temporary.size(), temporary) == 0;
}

std::string YesNo(bool value) { return value ? "Yes" : "No"; }

// Common ground of the project dialogs. Open and Create pass mustExist as false, so that the name
// of a project not yet on disk can be typed; Add, Merge and Delete pass true, as they need a file
// to work on.
TFileDialogRequest ProjectDialog(const std::string& title, const std::string& folder,
                                 const std::string& fileName, bool mustExist) {
  TFileDialogRequest request;
  request.Title = title;
  request.Folder = folder;
  request.FileName = fileName;
  request.Filter = ProjectFilter;
  request.DefaultExt = "pxp";
  request.MustExist = mustExist;
  return request;
}

// Where a dialog that brings another project's nodes into this one starts: the project's own
// folder, where the projects it takes from are kept, as the imports start; the projects folder
// for a project not yet saved anywhere.
std::string ReceivingFolder(const TProject& project) {
  return project.Path.empty() ? Settings().ProjPath : project.Path;
}

// The main window as the import commands see it.
class TMainImportHost : public TImportHost {
public:
  // Holds only a reference: the handlers make the host on the stack for a single import command,
  // and it must not be kept beyond that.
  explicit TMainImportHost(TMainForm& main) : FMain(main) {}
  QWidget* Window() override { return &FMain; }
  const std::vector<TProject*>& OpenProjects() const override { return FMain.OpenProjects; }
  // Null means that no new tab was made: either the open failed, or the file was already open, in
  // which case OpenProject brings its tab forward but still returns null.
  TProject* OpenImportedProject(const std::string& fileName) override {
    TProject* project = FMain.OpenProject(fileName, false);
    if (project) FMain.ActivateProject(project);
    return project;
  }
  // Works on whichever project is current, so the imported one has to be the current project by
  // the time this is called.
  void ShowWholeDiagram() override { FMain.DiagZoomFullExecute(); }

private:
  TMainForm& FMain;
};

}  // namespace

// ---- Opening ----

TProject* TMainForm::OpenProject(const std::string& fileName, bool quiet) {
  const std::string file = ProjectFileOfGivenName(fileName);
  const std::string name = ChangeFileExt(ExtractFileName(file), "");
  // One file is one project, whatever name reaches it (a link, "..").
  for (TProject* open : OpenProjects) {
    // The files are compared, not the texts of their names, so two spellings of one path do not
    // give two tabs.
    if (!SameFile(open->ProjectFileName(), file)) continue;
    ActivateProject(open);
    if (!quiet)
      ShowMessageDlg("\"" + name + "\"\r\r is already open in Pluvexis", mtInformation, mbOK);
    // Callers cannot tell this null from a failed open. One that needs the open project has to
    // look for it in OpenProjects.
    return nullptr;
  }
  auto* project = new TProject(pbDiagram, nullptr);
  project->Display->Interactive = true;
  // While the file is being read the project is in neither OpenProjects nor a tab; FOpening is the
  // only member that points to it, and is cleared as soon as the call returns.
  FOpening = project;
  const bool opened = project->OpenProject(file, Settings().LockProject);
  FOpening = nullptr;
  // Work kept only in a backup (left apart, or one whose reload the file system refused while
  // the project opened as it stands) is unsaved work of this run.
  if (project->WorkLeftInBackup) UnsavedWork = true;
  // A failed open leaves the tabs and the current project as they were. WorkLeftInBackup is read
  // above because the project is deleted here.
  if (!opened) {
    delete project;
    RefreshUI();
    return nullptr;
  }
  // Done here because the tab is added with signals blocked, so CurrentTabChanged does not run to
  // minimize the reports of the project being left.
  if (FCurrentProject && Settings().Minimize) FCurrentProject->MinimizeReports();
  FCurrentProject = project;
  OpenProjects.push_back(project);
  {
    // Adding the first tab to an empty bar, or selecting the new one, would make Qt announce a tab
    // change. FCurrentProject is already set, so that announcement is held back until the block
    // ends.
    const QSignalBlocker quietTabs(tcProject);
    tcProject->addTab(ModelTextToQt(project->Name));
    tcProject->setCurrentIndex(tcProject->count() - 1);
  }
  // FitView acts on FCurrentProject, so it must come after the assignment above. It also lays out
  // the scroll bars for the new view.
  FitView(project->View);
  RefreshUI();
  // Remembered only after a successful open, so a mistyped or unreadable file never moves the
  // projects folder.
  if (!InTemporaryFolder(project->Path) && Settings().UpdatePath) Settings().ProjPath = project->Path;
  return project;
}

// Compares pointers only and never reads through the one it is given. Null counts as not open.
bool TMainForm::IsProjectOpen(const TProject* project) const {
  return project && std::find(OpenProjects.begin(), OpenProjects.end(), project) != OpenProjects.end();
}

// True means the project is now the current one, also when it already was; in that case no tab is
// switched and nothing is redrawn. False is for null or a project that is in no tab.
bool TMainForm::ActivateProject(TProject* project) {
  const auto found = std::find(OpenProjects.begin(), OpenProjects.end(), project);
  if (!project || found == OpenProjects.end()) return false;
  if (project != FCurrentProject) SelectTab(static_cast<int>(found - OpenProjects.begin()));
  return true;
}

// ---- Tabs ----

void TMainForm::SelectTab(int index) {
  {
    const QSignalBlocker quietTabs(tcProject);
    tcProject->setCurrentIndex(index);
  }
  // Called directly rather than through the bar's signal, because Qt sends none when the index
  // stays the same. That happens after a close, when the bar may already have moved to the tab
  // asked for.
  CurrentTabChanged();
}

void TMainForm::CurrentTabChanged() {
  // FCurrentProject is still the project being left here. Whoever deletes the current project must
  // set it to null first, as CloseProject does, or this would reach into a deleted object.
  if (FCurrentProject && Settings().Minimize) FCurrentProject->MinimizeReports();
  const int index = tcProject->currentIndex();
  // The bar's index is -1 when it has no tabs, which gives a null current project. The steps below
  // accept that: panDiagramResize then sets both scroll bars to their full range.
  FCurrentProject = index >= 0 && index < static_cast<int>(OpenProjects.size()) ? OpenProjects[index] : nullptr;
  RefreshUI();
  panDiagramResize();
  if (FCurrentProject) FCurrentProject->RestoreReports();
}

// The way a tab is changed by hand: the switch itself, then the automatic calculation that
// SelectTab leaves out.
void TMainForm::tcProjectChange() {
  CurrentTabChanged();
  ProjectChanged();
}

// ---- Closing, saving, renaming ----

bool TMainForm::CloseProject(TProject* project, bool quiet) {
  // Nothing to close counts as closed, so callers may pass FCurrentProject without a check.
  if (!project) return true;
  // When the project declines to close, it keeps its tab, its place in the list and its standing
  // as current project.
  if (!project->CloseProject(quiet)) return false;
  if (project->WorkLeftInBackup) UnsavedWork = true;
  const bool wasCurrent = project == FCurrentProject;
  // Cleared before the delete, since SelectTab below leads to CurrentTabChanged, which would
  // otherwise minimize the reports of a deleted project.
  if (wasCurrent) FCurrentProject = nullptr;
  const auto found = std::find(OpenProjects.begin(), OpenProjects.end(), project);
  // The place is worked out before the entry is erased; the same number then serves to remove the
  // tab.
  const int index = static_cast<int>(found - OpenProjects.begin());
  delete project;
  // A project that was never in the list has no tab to remove, so deleting it is all there is to
  // do.
  if (found == OpenProjects.end()) return true;
  OpenProjects.erase(found);
  {
    const QSignalBlocker quietTabs(tcProject);
    tcProject->removeTab(index);
  }
  const int count = static_cast<int>(OpenProjects.size());
  if (!wasCurrent && FCurrentProject) {
    // Another project closed: the current one stays current, on its tab's new place.
    const auto current = std::find(OpenProjects.begin(), OpenProjects.end(), FCurrentProject);
    const QSignalBlocker quietTabs(tcProject);
    // With tabs A, B, C and C current, closing A moves C from index 2 to 1. The bar is set to 1
    // without a full tab change, as the project in view is the same.
    tcProject->setCurrentIndex(static_cast<int>(current - OpenProjects.begin()));
    return true;
  }
  // The tab that moves into the gap is selected, or the last one if the end was closed. Of A, B,
  // C, closing B gives min(1, 1) = 1, which is C; closing C gives min(2, 1) = 1, which is B. After
  // the last project, -1 selects none.
  SelectTab(count == 0 ? -1 : std::min(index, count - 1));
  return true;
}

bool TMainForm::CloseAllProjects(bool quiet) {
  while (!OpenProjects.empty()) {
    // The project in view goes first, so any question it asks is about what the user sees. Each
    // close selects a neighbour, which is then the next to go.
    TProject* project = FCurrentProject ? FCurrentProject : OpenProjects.front();
    if (!CloseProject(project, quiet)) {
      // Projects closed before the refusal stay closed. The one now current was selected from
      // code, without a calculation, so it is calculated here.
      ProjectChanged();
      return false;
    }
  }
  return true;
}

bool TMainForm::SaveAllProjects(bool quiet) {
  bool saved = true;
  // Save stands before the && so that it runs for every project; the other way round, one failure
  // would skip all the projects after it.
  for (TProject* project : OpenProjects) saved = project->Save(quiet) && saved;
  return saved;
}

// Called once the project's own Name is settled. The tab text is changed for any listed project,
// the rest of the window only if the project is the current one.
void TMainForm::ProjectRenamed(TProject* project, const std::string& name) {
  const auto found = std::find(OpenProjects.begin(), OpenProjects.end(), project);
  if (found != OpenProjects.end())
    tcProject->setTabText(static_cast<int>(found - OpenProjects.begin()), ModelTextToQt(name));
  if (project == FCurrentProject) RefreshUI();
  project->RefreshResults(true);
}

// With no project open there is nothing to calculate, and that counts as success.
bool TMainForm::ProjectChanged() { return FCurrentProject ? FCurrentProject->AutoCalculate() : true; }

// The first reason found is the one shown: a problem with the name itself comes before a clash
// with another tab. The project's own tab is passed over, so it may be saved under the name it
// has.
bool TMainForm::MayTakeProjectName(const TProject* project, const std::string& file) {
  std::string problem = ProjectFileNameProblem(file);
  // Another tab's file is held by this very window: said as such, not as another program's lock.
  for (const TProject* open : OpenProjects)
    if (problem.empty() && open != project && SameFile(open->ProjectFileName(), file))
      problem = "the project " + open->Name + " is open under that name in this window; close it first";
  if (problem.empty()) return true;
  ShowMessageDlg("Cannot write file \"" + file + "\": " + problem, mtError, mbOK);
  return false;
}

bool TMainForm::SaveProjectAs(TProject* project, const std::string& fileName) {
  // The save under the new name removes the backup this copy wrote under the old one. The file
  // written is the one the name leads to, the one the dialog asked about: "R.old" is R.old.pxp.
  const std::string file = GivenFile(fileName, ".pxp");
  if (!MayTakeProjectName(project, file)) return false;
  const bool saved = project->SaveAs(file);
  if (saved && Settings().UpdatePath) Settings().ProjPath = project->Path;
  // Runs after a failed save too, with whatever name the project then holds, so tab and project
  // agree either way.
  ProjectRenamed(project, project->Name);
  return saved;
}

bool TMainForm::SaveProjectAs(TProject* project) {
  const std::string name = project->Name;
  std::string file;
  // Never proposed: the shipped samples' folder, which a copy of a sample would land in.
  // The file dialog asked about the name as typed; where ".pxp" goes after another extension
  // ("R.old"), the file written is another one, and whether to replace it is asked of that file.
  if (!FileDialogs().SaveFile(ProjectDialog("Save " + name + " As", NewProjectFolder(), name, false), file) ||
      FileToWrite(file, ".pxp", "a project file", file).empty())
    return false;
  return SaveProjectAs(project, file);
}

void TMainForm::RenameProject(TProject* project, const std::string& fileName) {
  const std::string oldFile = project->ProjectFileName();
  const std::string newFile = GivenFile(fileName, ".pxp");
  // Names differing only in case are two files here.
  if (newFile == oldFile || !MayTakeProjectName(project, newFile)) return;
  // The lock is let go for the move and taken again afterwards, but only if the project held one
  // to begin with.
  const bool wasLocked = project->FileLock.Locked();
  project->UnlockFile();
  try {
    RenameProjectFiles(oldFile, newFile);
    // Set only after the files have moved: if RenameProjectFiles throws, the project still goes by
    // its old name and folder. For a new file R.pxp, Name becomes "R" and Extension ".pxp".
    project->Name = ChangeFileExt(ExtractFileName(newFile), "");
    project->Path = ExtractFilePath(newFile);
    project->Extension = ExtractFileExt(newFile);
    if (Settings().UpdatePath) Settings().ProjPath = project->Path;
    ProjectRenamed(project, project->Name);
    if (wasLocked) project->LockFile();
  } catch (const Exception& error) {
    // The project keeps its hold on whichever file it now has.
    if (wasLocked && !project->FileLock.Locked()) {
      try {
        // A second failure here is dropped on purpose, so that the message below reports the error
        // that stopped the rename.
        project->LockFile();
      } catch (const Exception&) {
      }
    }
    ShowMessageDlg(error.Message, mtError, mbOK, {}, mrNone, 0, error.HelpContext);
  }
}

bool TMainForm::RefusedAsFolder(const std::string& fileName) {
  const std::string file = ProjectFileOfGivenName(fileName);
  // Both the name as given and the project file made from it are tested, since either can be a
  // folder when the other is not.
  if (!FolderExists(GivenFileName(fileName)) && !FolderExists(file)) return false;
  ShowMessageDlg(GivenFileRefusal("open", fileName, file, TGivenUse::Write, "a project file"), mtError, mbOK, {},
                 mrNone, 0, OpenErrorHelp);
  return true;
}

// True means go on to OpenProject, whether the file exists or the user agreed to a new one. False
// means the matter is settled and a message or question has already been shown.
bool TMainForm::ConfirmNewProjectFile(const std::string& fileName) {
  if (RefusedAsFolder(fileName)) return false;
  const std::string file = ProjectFileOfGivenName(fileName);
  // Whatever stands there is opened, or refused with its own reason.
  struct stat status {};
  // lstat looks at the entry itself, so a link whose target is gone still counts as something
  // standing there and is not offered as a new project.
  if (lstat(file.c_str(), &status) == 0) return true;
  // A script's misspelt name must not pass for a new, empty project that calculates nothing.
  if (Unattended) {
    ShowMessageDlg(MissingProjectText(file), mtError, mbOK, {}, mrNone, 0, OpenErrorHelp);
    return false;
  }
  return ShowMessageDlg(NewProjectText(file), mtConfirmation, mbYes | mbNo) == mrYes;
}

// Gives commands that need a receiving project the current one, or lets the user pick or create
// one. Callers must expect null: the dialog cancelled, the new file declined, or the open failed.
TProject* TMainForm::EnsureProject(const std::string& what, int helpContext) {
  if (FCurrentProject) return FCurrentProject;
  (void)helpContext;  // the file dialogs have no help button
  const TFileDialogRequest request =
      ProjectDialog("Select or Create Pluvexis Project to receive " + what, NewProjectFolder(), {}, false);
  std::string file;
  if (!FileDialogs().OpenFile(request, file) || !ConfirmNewProjectFile(file)) return nullptr;
  return OpenProject(file, false);
}

// ---- The Project menu ----

void TMainForm::CreateProjectMenu() {
  ProjectMenu = menuBar()->addMenu(QStringLiteral("&Project"));
  ProjectMenu->menuAction()->setProperty("helpContext", 1000);
  // Each item and submenu carries its topic, so that F1 on it opens that page.
  const auto item = [this](QMenu* menu, const char* caption, void (TMainForm::*handler)(), int helpContext,
                           const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(QString::fromLatin1(caption));
    action->setProperty("helpContext", helpContext);
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    // The handler is captured by value because this helper has long returned when the item is
    // chosen. Every item made here runs through RunHandler, and the enabling of the commands is
    // scheduled afterwards, as the handler may have changed what applies.
    connect(action, &QAction::triggered, this, [this, handler] {
      RunHandler([this, handler] { (this->*handler)(); });
      ScheduleEnabling();
    });
    // The menu owns the action, so items whose state is not needed later can ignore the result.
    return action;
  };
  const auto submenu = [this](const char* caption, int helpContext) {
    QMenu* menu = ProjectMenu->addMenu(QString::fromLatin1(caption));
    // In Qt a submenu stands in its parent as its menuAction, so the topic goes on that action and
    // not on the menu.
    menu->menuAction()->setProperty("helpContext", helpContext);
    return menu;
  };
  ProjectOpen = item(ProjectMenu, "&Open...", &TMainForm::ProjectOpenClick, 1010, QKeySequence(Qt::CTRL | Qt::Key_O));
  ProjectAdd = item(ProjectMenu, "A&dd...", &TMainForm::ProjectAddClick, 1020);
  ProjectMerge = item(ProjectMenu, "&Merge...", &TMainForm::ProjectMergeClick, 1025);
  ProjectImportMenu = submenu("&Import", 1080);
  ActionItem(ProjectImportMenu, ActionSetWatershed, "Settings...");
  // An existing action is placed here rather than a new one made, so it must have been created
  // before this menu is built.
  ProjectImportMenu->addAction(ActionImportWatershed);
  item(ProjectImportMenu, "&Subcatchments...", &TMainForm::ProjectImportSubcatsClick, 1090);
  item(ProjectImportMenu, "Sub-&Areas...", &TMainForm::ProjectImportSubareasClick, 1091);
  item(ProjectImportMenu, "&Flow Segments...", &TMainForm::ProjectImportFlowsegsClick, 1092);
  item(ProjectImportMenu, "&Pluvexis 5...", &TMainForm::ProjectImportPX5Click, 1081);
  item(ProjectImportMenu, "&TR-20...", &TMainForm::ProjectImportTR20Click, 1085);
  ProjectExportMenu = submenu("&Export", 1120);
  ActionItem(ProjectExportMenu, ActionSetExport, "Settings...");
  item(ProjectExportMenu, "&Subcatchments...", &TMainForm::ProjectExportSubcatsClick, 1130);
  item(ProjectExportMenu, "Sub-&Areas...", &TMainForm::ProjectExportSubareasClick, 1131);
  item(ProjectExportMenu, "&Flow Segments...", &TMainForm::ProjectExportFlowSegsClick, 1132);
  item(ProjectExportMenu, "&Ground Cover Lookup Table...", &TMainForm::ProjectExportRCNClick, 1121);
  ProjectMenu->addSeparator();
  ProjectSave = item(ProjectMenu, "&Save", &TMainForm::ProjectSaveClick, 1040, QKeySequence(Qt::CTRL | Qt::Key_S));
  ProjectSaveAll = item(ProjectMenu, "Sa&ve All", &TMainForm::ProjectSaveAllClick, 1045);
  ProjectSaveAs = item(ProjectMenu, "Save &As...", &TMainForm::ProjectSaveAsClick, 1050);
  ProjectClose = item(ProjectMenu, "&Close", &TMainForm::ProjectCloseClick, 1030, QKeySequence(Qt::CTRL | Qt::Key_F4));
  ProjectCloseAll = item(ProjectMenu, "C&lose All", &TMainForm::ProjectCloseAllClick, 1035,
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F4));
  ProjectMenu->addSeparator();
  ProjectRename = item(ProjectMenu, "&Rename/Move...", &TMainForm::ProjectRenameClick, 1060,
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F2));
  ProjectDelete = item(ProjectMenu, "&Delete...", &TMainForm::ProjectDeleteClick, 1070,
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete));
  ProjectMenu->addSeparator();
  ProjectNotes = item(ProjectMenu, "&Notes...", &TMainForm::ProjectNotesClick, 1105);
  ProjectProperties = item(ProjectMenu, "&Properties...", &TMainForm::ProjectPropertiesClick, 1100,
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Return));
  // "Enter" is either key of that name.
  ProjectProperties->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Return),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Enter)});
  ProjectMenu->addSeparator();
  ProjectExit = item(ProjectMenu, "E&xit", &TMainForm::ProjectExitClick, 1110);
}

void TMainForm::panDiagramClick() {
  // With no project open, a click on the empty diagram is a shortcut to the Open dialog.
  if (!FCurrentProject) ProjectOpenClick();
}

void TMainForm::ProjectOpenClick() {
  std::string file;
  if (!FileDialogs().OpenFile(ProjectDialog("Open/Create Pluvexis Project", NewProjectFolder(), {}, false), file))
    return;
  // The dialog accepts names that do not exist, so the confirmation stands between it and the
  // open; otherwise a typing slip would start a new project.
  if (ConfirmNewProjectFile(file)) OpenProject(file, false);
}

void TMainForm::ProjectAddClick() {
  if (!FCurrentProject) return;
  std::string file;
  const TFileDialogRequest request = ProjectDialog("Add Pluvexis Project", ReceivingFolder(*FCurrentProject), {}, true);
  if (FileDialogs().OpenFile(request, file))
    AddProjectFile(FCurrentProject, file, false);
}

void TMainForm::ProjectMergeClick() {
  if (!FCurrentProject) return;
  std::string file;
  const TFileDialogRequest request =
      ProjectDialog("Merge Pluvexis Project", ReceivingFolder(*FCurrentProject), {}, true);
  if (FileDialogs().OpenFile(request, file))
    MergeProjectFile(FCurrentProject, file, false);
}

// This handler and the six below pass FCurrentProject on as it stands, which is null while no
// project is open.
void TMainForm::ActionImportWatershedExecute() { ImportWatershed(FCurrentProject, false); }
void TMainForm::ProjectImportSubcatsClick() { ImportSubcatchments(FCurrentProject, false); }
void TMainForm::ProjectImportSubareasClick() { ImportSubAreas(FCurrentProject, {}, false); }
void TMainForm::ProjectImportFlowsegsClick() { ImportFlowSegments(FCurrentProject, {}, false); }
void TMainForm::ProjectExportSubcatsClick() { ExportSubcatchments(FCurrentProject, false); }
void TMainForm::ProjectExportSubareasClick() { ExportSubAreas(FCurrentProject, {}, false); }
void TMainForm::ProjectExportFlowSegsClick() { ExportFlowSegments(FCurrentProject, {}, false); }

void TMainForm::ProjectImportPX5Click() {
  TMainImportHost host(*this);
  ImportEarlierProjectCommand(host);
}

void TMainForm::ProjectImportTR20Click() {
  TMainImportHost host(*this);
  ImportTR20Command(host);
}

void TMainForm::ProjectExportRCNClick() {
  // Held in a local so that the table exported is that of the project whose name the dialog's
  // title shows.
  TProject* project = FCurrentProject;
  if (!project) return;
  TFileDialogRequest request;
  request.Title = "Export " + project->CNlookup + " to:";
  request.Folder = Settings().DataFolder;
  request.FileName = "Pluvexis";
  request.Filter = "DTA File (*.dta)|*.dta|RCN File (*.rcn)|*.rcn";
  request.DefaultExt = "dta";
  std::string typed;
  if (!FileDialogs().SaveFile(request, typed)) return;
  // A name of either kind is written as it stands; any other takes ".dta" after what it has.
  std::size_t kind = 0;
  const std::string file = FileToWrite(typed, {".dta", ".rcn"}, 0, kind, "a ground cover table", typed);
  if (file.empty()) return;
  try {
    project->ExportGroundCoverNames(file);
  } catch (const std::exception& error) {
    // Any standard exception ends up here. The program's own Exception carries its text in
    // Message; for the others what() is used.
    const auto* known = dynamic_cast<const Exception*>(&error);
    ShowMessageDlg("Export failed:\r\r" + (known ? known->Message : std::string(error.what())), mtError, mbOK);
  }
}

void TMainForm::ProjectSaveClick() {
  if (FCurrentProject) FCurrentProject->Save(false);
}

void TMainForm::ProjectSaveAllClick() { SaveAllProjects(false); }

void TMainForm::ProjectSaveAsClick() {
  if (FCurrentProject) SaveProjectAs(FCurrentProject);
}

void TMainForm::ProjectCloseClick() {
  // CloseProject selects the next tab without calculating it, so that is done here once the close
  // has gone through.
  if (CloseProject(FCurrentProject, false)) ProjectChanged();
}

void TMainForm::ProjectCloseAllClick() { CloseAllProjects(false); }

void TMainForm::ProjectRenameClick() {
  if (!FCurrentProject || FCurrentProject->Name.empty()) return;
  const std::string name = FCurrentProject->Name;
  std::string file;
  // Starts in the project's present folder, unlike Save As, so that accepting the folder as
  // offered renames the file in place.
  if (FileDialogs().SaveFile(ProjectDialog("Rename " + name, FCurrentProject->Path, name, false), file) &&
      !FileToWrite(file, ".pxp", "a project file", file).empty())
    RenameProject(FCurrentProject, file);
}

void TMainForm::ProjectDeleteClick() {
  std::string file;
  // Takes the file from the dialog and not from the current project, so it works with no project
  // open.
  TFileDialogRequest request = ProjectDialog("Delete Pluvexis Project", Settings().ProjPath, {}, true);
  request.AcceptLabel = "&Delete";
  if (FileDialogs().OpenFile(request, file)) DeleteProject(file);
}

void TMainForm::DeleteProject(const std::string& fileName) {
  const std::string file = GivenFile(fileName, ".pxp");
  // Checked before the question is put, so the user is never asked to confirm a deletion that
  // would then be refused.
  const std::string refusal = GivenFileRefusal("delete", fileName, file, TGivenUse::Delete, "a project file");
  if (!refusal.empty()) {
    ShowMessageDlg(refusal + " Nothing was deleted.", mtError, mbOK, {}, mrNone, 0, DeleteHelp);
    return;
  }
  // The question names every file that goes; No, the default, keeps them all.
  std::string files;
  // The list is read from the disk at this moment, one file to a line, so only files that exist
  // are named.
  for (const std::string& name : ExistingProjectFiles(file)) files += "\r" + name;
  if (ShowMessageDlg("Delete all files for " + ExtractFileName(file) + "?\r" + files, mtWarning,
                     mbYes | mbNo | mbHelp, {}, mrNone, 0, DeleteHelp, mrNo) != mrYes)
    return;
  try {
    DeleteProjectFiles(file);
  } catch (const Exception& error) {
    ShowMessageDlg(error.Message, mtError, mbOK, {}, mrNone, 0, error.HelpContext);
  }
}

void TMainForm::ProjectPropertiesClick() {
  TProject* project = FCurrentProject;
  if (!project) return;
  std::string history;
  const std::size_t count = project->Sources.size();
  if (count > HistoryLines) history += "\r(more)";
  // Starts so that the newest entries remain: with 25 sources, i runs from 5 to 24 under a
  // "(more)" line; with 20 or fewer it starts at 0. The test comes before the subtraction because
  // count is unsigned and would wrap round to a huge number.
  for (std::size_t i = count > HistoryLines ? count - HistoryLines : 0; i < count; ++i)
    history += "\r" + project->Sources[i];
  ShowMessageDlg("Name: " + project->Name + "\r" + "\rLocation: " + project->Path +
                     "\rNodes: " + IntToStr(project->Nodes.Count()) + "\rModified: " +
                     YesNo(project->Modified) + "\rReadOnly: " + YesNo(project->ReadOnly) +
                     "\rFlow-Pulls: " + IntToStr(project->FlowPullCount()) + "\r\rHistory:\r" + history,
                 mtInformation, mbOK | mbYesToAll, {}, mrNone, 0, PropertiesHelp);
}

// Goes through Qt's close event, so leaving by the menu takes the same path as closing the window.
void TMainForm::ProjectExitClick() { close(); }
