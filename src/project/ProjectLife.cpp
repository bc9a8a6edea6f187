// The project's file lifecycle: opening with backup recovery and creation from the template,
// the lock held while open, saving, automatic backups and closing.
#include "project/ProjectLife.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "platform/Exception.h"
#include "platform/FileStamp.h"
#include "platform/FileWrite.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "project/DiagDisp.h"
#include "project/ExchangeServices.h"
#include "project/Futils.h"
#include "project/GivenFile.h"
#include "project/Mesg.h"
#include "project/Project.h"
#include "project/ProjectBackup.h"
#include "project/ProjectFile.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "project/SideFiles.h"
#include "project/Sutils.h"
#include "project/Utils.h"

namespace {

TAutoExportService DefaultAutoExport;
TAutoExportService* InstalledAutoExport = &DefaultAutoExport;

const char* const TemplateName = "Default.pxp";
const char* const InUseText = "File may be open or in use by another program.";

// The program's own template, in its data folder.
std::string ProgramTemplate() { return IncludeTrailingSlash(Settings().DataFolder) + TemplateName; }

// A new project file takes the text of its template (ProjectTemplateFor), else a bare header;
// only while the name is free: a project another program made meanwhile stands and is opened.
// A template beside the project makes a copy of another project there, which is said.
void CreateFromTemplate(const std::string& file) {
  std::string text = "[Pluvexis]\r\n";
  const std::string templateFile = ProjectTemplateFor(file);
  if (!templateFile.empty()) text = ReadFileToString(templateFile);
  const int error = CreateFileAtomic(
      WriteTarget(file), [&text](int descriptor) { return WriteAll(descriptor, text); },
      TNewFileAccess{});
  SayFileSystemNote();
  if (error != 0 && error != EEXIST)
    throw Exception("Cannot write file \"" + file + "\": " + std::strerror(error));
  if (error == 0 && !templateFile.empty() && templateFile != FindFileIgnoringCase(ProgramTemplate()))
    ShowFileNote("Made " + file + " as a copy of the template beside it, " + templateFile +
                 ": its nodes, rainfall events, settings and notes");
}

// Removes what saves of the project and its backups, and its automatic exports, that died
// part-way left, saying so. A backup's temporary that holds a whole backup stays: it is offered
// as the backup is.
void RemoveLeftoversOfSaves(const std::string& file, const std::string& target) {
  const auto wholeBackup = [](int descriptor) {
    // Read whole only when its first lines are a backup's with its Whole= hash.
    std::string bytes(MarkedStartBytes, '\0');
    const ssize_t count = pread(descriptor, bytes.data(), bytes.size(), 0);
    if (count <= 0) return false;
    bytes.resize(static_cast<std::size_t>(count));
    return MayBeWholeBackup(bytes) && ReadDescriptor(descriptor, bytes, MaxTextFileBytes) &&
           IsWholeBackup(bytes);
  };
  std::vector<std::string> removed = RemoveStaleTemporaries(target, "[Pluvexis]");
  for (int number = 1; number <= BesideBackupNames; ++number)
    for (std::string& name :
         RemoveStaleTemporaries(BesideBackupFileName(file, number), "[Pluvexis]", wholeBackup))
      removed.push_back(std::move(name));
  for (const std::string& name : removed)
    ShowFileNote("Removed " + name + ", left by a save that did not end");
  for (const std::string& name : RemoveLeftoversOfExports(file))
    ShowFileNote("Removed " + name + ", left by an automatic export that did not end");
}

std::string LockFailureText(const std::string& file) {
  return "Cannot lock file " + file + "\r\rThe file may be read-only or in use by another program.";
}

}  // namespace

// ---- Names ----

std::string ProjectFileOfGivenName(const std::string& fileName) {
  const std::string file = GivenFile(fileName, ".pxp");
  if (!ExtractFilePath(file).empty()) return file;
  return IncludeTrailingSlash(NativeFileName(Settings().ProjPath)) + file;
}

std::string ProjectFileNameProblem(const std::string& projectFile) {
  const std::string name = ChangeFileExt(ExtractFileName(projectFile), "");
  // Unnamed, it could never be saved, and every export would land beside it as "~....pxe".
  if (name.empty()) return "a project's file needs a name before \".pxp\"";
  const std::size_t pathLimit = PathLimit(FolderOf(projectFile));
  if (projectFile.size() + ProjectPathTailRoom > pathLimit)
    return "its whole name, folders included, is too long: the system takes paths of up to " +
           std::to_string(pathLimit) + " bytes, and Pluvexis saves a project through files "
           "beside it whose paths have up to " + std::to_string(ProjectPathTailRoom) +
           " bytes more than the project file's (its backups' temporaries), so a project file's "
           "path may have at most " + std::to_string(pathLimit - ProjectPathTailRoom) +
           " bytes; this one has " + std::to_string(projectFile.size());
  const std::size_t limit = NameLimit(FolderOf(projectFile));
  if (name.size() + ProjectNameTailRoom <= limit) return {};
  return "its name is too long: the file system there takes names of up to " +
         std::to_string(limit) + " bytes, and Pluvexis keeps files beside a project under its "
         "name and up to " + std::to_string(ProjectNameTailRoom) +
         " bytes more (its backups, tables and pictures), so a project's name may have at most " +
         std::to_string(limit > ProjectNameTailRoom ? limit - ProjectNameTailRoom : 0) +
         " bytes before \".pxp\"; this one has " + std::to_string(name.size());
}

std::string ProjectTemplateFor(const std::string& projectFile) {
  // A project named as the template is never made from itself.
  const std::string beside = FindFileIgnoringCase(ExtractFilePath(projectFile) + TemplateName);
  if (!beside.empty() && !SameFile(beside, projectFile)) return beside;
  return FindFileIgnoringCase(ProgramTemplate());
}

std::string NewProjectText(const std::string& projectFile) {
  const std::string templateFile = ProjectTemplateFor(projectFile);
  const std::string said = projectFile + "\r\rThis project does not exist yet. Create it?";
  if (templateFile.empty()) return said + "\r\rIt will start empty.";
  if (templateFile == FindFileIgnoringCase(ProgramTemplate()))
    return said + "\r\rIt will start from the program's template, " + templateFile + ".";
  return said + "\r\rIt will be a copy of the template beside it, " + templateFile +
         ": that project's nodes, rainfall events, settings and notes.";
}

std::string MissingProjectText(const std::string& projectFile) {
  const std::string said = "Cannot open file \"" + projectFile + "\": the project does not exist.";
  const std::vector<std::string> backups = ListProjectBackups(projectFile);
  if (backups.empty()) return said;
  std::string names;
  for (const std::string& backup : backups) names += "\r" + backup;
  return said + "\r\rIts unsaved changes may be in " +
         (backups.size() == 1 ? "this backup file, which was left as it is:\r"
                              : "these backup files, which were left as they are:\r") +
         names +
         "\r\rOpen the project where someone can answer to take them up.";
}

// ---- Settings and services ----

bool AutoBackupEnabled() { return Settings().BackupInt > 0; }

double AutoBackupThreshold() { return ElapsedDays() - Settings().BackupInt / 1440.0; }

TAutoExportService& AutoExportService() { return *InstalledAutoExport; }

void SetAutoExportService(TAutoExportService* service) {
  InstalledAutoExport = service ? service : &DefaultAutoExport;
}

// ---- The lock ----

std::string TProject::ProjectFileName() const { return Path + Name + Extension; }

std::string TProject::BackupFileName() const {
  return ProjectBackupFileName(ProjectFileName());
}

void TProject::LockFile() {
  std::string reason;
  const std::string file = ProjectFileName();
  WriteTarget(file);  // a name that is no regular file of ours is refused with its own reason
  if (!FileLock.Lock(file, reason)) throw Exception(LockFailureText(file), LockFileHelp);
}

void TProject::UnlockFile() { FileLock.Unlock(); }

// ---- Open ----

bool TProject::OpenProject(const std::string& fileName, bool lock) {
  const std::string file = ProjectFileOfGivenName(fileName);
  const std::string folder = ExtractFilePath(file);
  const std::string name = ChangeFileExt(ExtractFileName(file), "");
  const std::string extension = ExtractFileExt(file);

  // Nothing is read, created or locked under a name that is not a regular file of ours, nor
  // under one the program could keep nothing beside.
  std::string target;
  std::string problem = ProjectFileNameProblem(file);
  if (problem.empty()) problem = WriteTargetProblem(file, target);
  if (!problem.empty()) {
    ShowMessageDlg("Cannot open file \"" + file + "\": " + problem, mtError, mbOK, {}, mrNone, 0,
                   OpenErrorHelp);
    return false;
  }
  // A project another holder has open keeps its backup: that is the holder's live copy.
  const bool heldByAnother = TFileLock::HeldByAnother(file);
  // Temporaries of saves that died part-way; a holder's save under way keeps its own locked.
  if (!heldByAnother) RemoveLeftoversOfSaves(file, target);
  if (heldByAnother && lock) {
    ShowMessageDlg(LockFailureText(file), mtError, mbOK, {}, mrNone, 0, LockFileHelp);
    return false;
  }
  WorkLeftInBackup = false;
  std::string openInstead;
  try {
    if (!heldByAnother &&
        CheckBackupFile(file, openInstead, WorkLeftInBackup) != TBackupOutcome::Open)
      return false;
  } catch (const Exception& error) {
    ShowMessageDlg(error.Message + "\r\r" + InUseText, mtError, mbOK, {}, mrNone, 0,
                   BackupFileErrorHelp);
    return false;
  }
  if (!openInstead.empty()) return OpenProject(openInstead, lock);

  TBusyCursorScope busy;
  try {
    if (!FileExists(file)) CreateFromTemplate(file);
    Path = folder;
    Name.clear();  // the reader takes a project without a name as fresh
    // Read once and stamped as read: a change made meanwhile is then noticed, not missed, at the
    // save.
    LoadProjectFromFileBytes(*this, file, DiskStamp.Read(file, ReadFileToString),
                             lmSkipDuplicates, 0);
    Path = folder;
    Modified = false;
    FirstChangeTime = 0;
    Name = name;
    Extension = extension;
    if (lock) LockFile();
    LoadUnitSets();
    RepositionUnplacedNodes();
    // What opening derives from the file alone (the symbol size, places for unplaced nodes)
    // comes out the same at every opening: nothing the user changed, nothing to ask to save.
    Modified = false;
    FirstChangeTime = 0;
    for (const std::string& left : DeleteExportedSideFiles(*this))
      ShowFileNote("Left " + left + ", not a file of yours to remove");
    return true;
  } catch (const Exception& error) {
    ShowMessageDlg(error.Message, mtError, mbOK, {}, mrNone, 0,
                   error.HelpContext ? error.HelpContext : OpenErrorHelp);
  } catch (const std::exception& error) {
    ShowMessageDlg(FailureMessage(error, "while opening " + file + ": the project is not opened"),
                   mtError, mbOK, {}, mrNone, 0, OpenErrorHelp);
  }
  Nodes.Clear();
  UnlockFile();
  DiskStamp.Clear();
  Name.clear();
  return false;
}

void TProject::LoadUnitSets() {
  InputUnits->EnsureLoaded();
  ReportUnits->EnsureLoaded();
}

// ---- Save and backup ----

void TProject::WriteProjectFile(const std::string& bytes, bool& changedMeanwhile) {
  changedMeanwhile = false;
  const std::string file = ProjectFileName();
  const bool existed = FileExists(file);
  if (!FileLock.Locked() || FileLock.FileName() != file) LockFile();
  try {
    // A large project takes a while to write and sync (longer on a network disk): an edit another
    // program saves meanwhile is caught by this last look, just before the rename.
    FileLock.ReplaceContent(
        bytes, [&] { return !(changedMeanwhile = DiskStamp.ChangedOnDisk(file)); });
  } catch (const Exception&) {
    // Locking made an empty file under a new name: it must not pass for a saved project.
    if (!existed) {
      const TEntryIdentity made = FileLock.Identity();
      UnlockFile();
      RemoveOwnFile(file, made);
    }
    throw;
  }
}

const std::string& TProject::OwnName() const {
  return FSavingAsFrom.Name.empty() ? Name : FSavingAsFrom.Name;
}

std::string TProject::WriteBackup() {
  // A Save As under way has given the project the new name before its file stands: the changes
  // are still those of the project's own file, and are kept for it, where its next opening looks.
  const TOwnFile bearing{Path, Name, Extension};
  const bool savingAs = !FSavingAsFrom.Name.empty();
  if (savingAs) {
    Path = FSavingAsFrom.Path;
    Name = FSavingAsFrom.Name;
    Extension = FSavingAsFrom.Extension;
  }
  const auto restore = [&] {
    if (!savingAs) return;
    Path = bearing.Path;
    Name = bearing.Name;
    Extension = bearing.Extension;
  };
  try {
    const std::string text =
        MarkedBackupText(ProjectFileBytes(*this), DiskStamp.Hash(), FSaveRefused);
    const std::string written = FBackups.Write(ProjectFileName(), text, DiskStamp);
    restore();
    return written;
  } catch (...) {
    restore();
    throw;
  }
}

void TProject::RemoveOwnBackups() { FBackups.RemoveOwn(ProjectFileName(), DiskStamp); }

bool TProject::MayOverwriteChangedFile(bool quiet, bool& savedAs) {
  savedAs = false;
  const std::string file = ProjectFileName();
  if (!DiskStamp.ChangedOnDisk(file)) return true;
  // The file as the question is asked on it: Yes replaces this one, not one saved after it.
  TFileStamp asked;
  try {
    asked.Read(file, ReadFileToString);
  } catch (const Exception&) {
    asked.Clear();  // unreadable now: the write will say so
  }
  // The changes are kept before anything is asked, so the question can say where they are.
  FSaveRefused = true;
  std::string kept;
  std::string keptText;
  try {
    kept = WriteBackup();
    keptText = "keeps the changes in the backup file " + kept + ".";
  } catch (const Exception& error) {
    keptText = "loses the changes: they could not be kept in a backup file.\r\r" + error.Message;
  }
  FSaveFailure = "The project file " + file +
                 " was changed on disk after Pluvexis read it: it is not overwritten unasked.";
  int answer = mrCancel;
  if (!quiet)
    answer = ShowMessageDlg(
        "The project file " + file + " was changed on disk after Pluvexis read it.\r\r"
        "Overwrite it with the project as it is open here? Save As keeps both; Cancel saves "
        "nothing and " + keptText,
        mtWarning, mbYes | mbCancel, "Save As", mrNone, 0, 0, mrCancel);
  if (answer == mrYes) {
    FSaveRefused = false;
    DiskStamp = asked;
    return true;
  }
  // Saved under another name, the changes are safe there (that save removed the backup).
  if (answer == mrIgnore) savedAs = ShellServices().MainWindow->SaveProjectAs(this);
  return false;
}

bool TProject::SaidUnsyncedSave() {
  const std::string unsynced = TakeUnsyncedFolder();
  if (unsynced.empty()) return false;
  // The new file stands under the project's name, but a system that stops before the folder
  // reaches the disk may bring the old one back: the save is not one to count on, and what it
  // holds stays unsaved, and its backup kept, until a save that lasts.
  FSaveFailure = "The project was written to " + ProjectFileName() + ", but " + unsynced + ".";
  ShowMessageDlg(FSaveFailure +
                     "\r\rShould the system stop now, the save may be lost: the project stays "
                     "marked as changed, to be saved again.",
                 mtError, mbOK);
  return true;
}

bool TProject::Save(bool quiet) {
  if (Name.empty()) return false;
  TBusyCursorScope busy;
  if (Display) View = Display->Visible;
  const std::string bytes = ProjectFileBytes(*this);
  FSaveFailure.clear();
  bool savedAs = false;
  if (!MayOverwriteChangedFile(quiet, savedAs)) return savedAs;
  for (;;) {
    bool changedMeanwhile = false;
    try {
      TakeUnsyncedFolder();  // another file's, said by its own writer
      WriteProjectFile(bytes, changedMeanwhile);
      SayFileSystemNote();
      DiskStamp.Take(ProjectFileName(), bytes);
      if (SaidUnsyncedSave()) return false;
      Modified = false;
      FirstChangeTime = 0;
      FSaveRefused = false;
      ImportFiles.Forget();
      RemoveOwnBackups();
      return true;
    } catch (const Exception& error) {
      // Changed while this save wrote: refused as a change seen before it began.
      if (changedMeanwhile) {
        if (!MayOverwriteChangedFile(quiet, savedAs)) return savedAs;
        continue;
      }
      FSaveFailure = error.Message;
      if (quiet) return false;
      // Abort, like Cancel, leaves the project unsaved: the caller must not take it as saved.
      if (ShowMessageDlg(error.Message, mtError, mbAbort | mbRetry | mbCancel) != mrRetry)
        return false;
    }
  }
}

bool TProject::SaveAs(const std::string& file) {
  const TOwnFile own{Path, Name, Extension};
  const bool wasLocked = FileLock.Locked();
  FSavingAsFrom = own;
  Name = ChangeFileExt(ExtractFileName(file), "");
  Path = ExtractFilePath(file);
  Extension = ExtractFileExt(file);
  bool saved = false;
  try {
    saved = Save(false);
  } catch (...) {
    FSavingAsFrom = {};
    Path = own.Path;
    Name = own.Name;
    Extension = own.Extension;
    throw;
  }
  FSavingAsFrom = {};
  if (saved) return true;
  // The project stays what it was: its name, its folder and the hold on its own file.
  Path = own.Path;
  Name = own.Name;
  Extension = own.Extension;
  if (!wasLocked) {
    UnlockFile();
    return false;
  }
  try {
    LockFile();
  } catch (const Exception& error) {
    ShowMessageDlg(error.Message, mtError, mbOK, {}, mrNone, 0, error.HelpContext);
  }
  return false;
}

bool TProject::AutoBackup(double threshold) {
  if (FirstChangeTime == 0 || FirstChangeTime > threshold) return true;
  if (Name.empty()) return false;
  try {
    WriteBackup();
  } catch (const Exception&) {
    return false;
  }
  FirstChangeTime = 0;  // the next backup waits for the next change
  return true;
}

// ---- Close ----

void TProject::CloseReports() {
  CloseReportWindows(ReportWindows);
  for (TNode* node : Nodes) node->CloseReports();
}

bool TProject::KeepUnsavedChanges(bool forced) {
  const std::string changesOf = "Changes to " + Name;
  if (!forced) {
    ShowMessageDlg(changesOf + " were not saved.\r\rThe project stays open.", mtInformation, mbOK);
    return false;
  }
  // A forced close cannot wait for the user: the changes go to the backup, which the next open
  // offers to reload.
  std::string kept;
  try {
    kept = WriteBackup();
    WorkLeftInBackup = true;
  } catch (const Exception& error) {
    ShowMessageDlg(changesOf + " could not be saved, nor kept in a backup file:\r\r" +
                       error.Message + "\r\rThe project stays open.",
                   mtError, mbOK);
    return false;
  }
  // The save that failed was a quiet one: its reason is said here, or the user learns neither
  // the file nor what to mend before the next save.
  const std::string why = FSaveFailure.empty() ? "" : "\r\r" + FSaveFailure;
  ShowMessageDlg(changesOf + " could not be saved to " + ProjectFileName() + "." + why +
                     "\r\rThey are kept in the backup file " + kept +
                     ", which is offered when the project is opened again.",
                 mtWarning, mbOK);
  return true;
}

bool TProject::CloseProject(bool forced) {
  if (ImportItems.test(imHotTrack)) SelectAll(false);
  CloseReports();
  PlatformServices().EventPump->ProcessMessages();

  bool keepBackup = false;
  bool exports = true;
  if (Modified && forced) {
    if (!Save(true) && !Name.empty()) {
      if (!KeepUnsavedChanges(true)) return false;
      keepBackup = true;
    }
  } else if (Modified) {
    const int answer =
        ShowMessageDlg("Save changes to " + Name + "?", mtWarning, mbYes | mbNo | mbCancel);
    if (answer == mrYes) {
      if (!Save(false)) return Name.empty() ? false : KeepUnsavedChanges(false);
    } else if (answer == mrNo) {
      exports = false;
      // An import's tables and log describe changes the project file will not hold.
      ImportFiles.RemoveAsWritten();
    } else {
      return false;
    }
  }
  if (exports) AutoExportService().AutoExport(*this);
  // The drawing window shows the project's drawing: it goes with the project.
  ExchangeServices().CadLink->ProjectClosing(*this);

  ClearProjectMessages(this);
  if (!keepBackup) RemoveOwnBackups();
  UnlockFile();
  return true;
}
