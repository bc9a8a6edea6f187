// The life of a project's file beside the TProject operations that run it (OpenProject, Save,
// AutoBackup, CloseProject in ProjectLife.cpp): the backup interval and the automatic exports.
#pragma once

#include <cstddef>
#include <string>

class TProject;

// Help topics of the file lifecycle's messages.
constexpr int BackupFileHelp = 7250;      // undated, outdated or lone backup file
constexpr int BackupFileErrorHelp = 7252; // a file operation of the backup check failed
constexpr int BackupReloadHelp = 7255;    // backup newer than the project
constexpr int LockFileHelp = 9420;        // the project file cannot be locked
constexpr int OpenErrorHelp = 9430;       // an error while opening that has no help of its own

// The project file a name given to open a project stands for: the file the name leads to
// (GivenFile: ".pxp" after any other extension, "Lot 4.5" is "Lot 4.5.pxp"), in the projects
// folder (Settings().ProjPath) for a name without a folder.
std::string ProjectFileOfGivenName(const std::string& fileName);
// Why a project may not be kept under this file name; empty when it may. A file named only
// ".pxp" has no project name; every name the program keeps beside a project is the project's
// name and up to ProjectNameTailRoom bytes more, which must fit the file system's limit on a name
// (NameLimit) too; and every file it makes there has a whole path of the project file's and up to
// ProjectPathTailRoom bytes more, which must fit the limit on a path (PathLimit).
std::string ProjectFileNameProblem(const std::string& projectFile);
// The most bytes the program adds to a project's name (without ".pxp") for a file it keeps beside
// the project: " backup 999.pxp" for a backup opened as a project of its own, and "~", a node's
// label cut to fit with its hash (ten bytes at least) and ".csv" for a node's table.
constexpr std::size_t ProjectNameTailRoom = 15;
// The most bytes the program adds to the whole name of a project file for a file it makes beside
// it: the temporary of the ninth backup, ".9.bku", ".tmp-" and twelve hexadecimal digits.
constexpr std::size_t ProjectPathTailRoom = 23;

// The template a project file that does not exist yet is made from: "Default.pxp" beside it (in
// any case), else the one in the program's data folder; empty when neither stands (the new file
// then holds the project header alone). The project made from a template beside it is a copy of
// that project (its nodes, events, settings and notes), which its making says in a note.
std::string ProjectTemplateFor(const std::string& projectFile);
// The question before a project file that does not exist is made: its name, and the template it
// will be made from (ProjectTemplateFor), or that it will start empty.
std::string NewProjectText(const std::string& projectFile);

// What an opening that cannot ask (unattended) says of a project file that does not exist, and
// makes nothing: that it does not exist, and each backup the project has (ListProjectBackups),
// which an opening where someone answers takes up.
std::string MissingProjectText(const std::string& projectFile);

// Whether automatic backups are on (the backup interval setting BackupInt, minutes, above 0).
bool AutoBackupEnabled();
// The threshold the backup timer passes to TProject::AutoBackup: changes made at or before it are
// due for backup. The steady clock's days (ElapsedDays) less the backup interval.
double AutoBackupThreshold();

// The automatic exports (diagram picture, tables) that closing a project writes. The export part
// of the program installs them; the default writes nothing and succeeds.
class TAutoExportService {
public:
  virtual ~TAutoExportService() = default;
  // False after showing its own failure message; closing goes on either way.
  virtual bool AutoExport(TProject& /*project*/) { return true; }
};

TAutoExportService& AutoExportService();
// Installs a service (not owned); null puts the default back.
void SetAutoExportService(TAutoExportService* service);
