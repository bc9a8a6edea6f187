// The life of a project's file beside the TProject operations that run it (OpenProject, Save,
// AutoBackup, CloseProject in ProjectLife.cpp): the backup interval and the automatic exports.
#pragma once

class TProject;

// Help topics of the file lifecycle's messages.
constexpr int BackupFileHelp = 7250;      // undated, outdated or lone backup file
constexpr int BackupFileErrorHelp = 7252; // a file operation of the backup check failed
constexpr int BackupReloadHelp = 7255;    // backup newer than the project
constexpr int LockFileHelp = 9420;        // the project file cannot be locked
constexpr int OpenErrorHelp = 9430;       // an error while opening that has no help of its own

// Whether automatic backups are on (the backup interval setting BackupInt, minutes, above 0).
bool AutoBackupEnabled();
// The threshold the backup timer passes to TProject::AutoBackup: changes made at or before it are
// due for backup. The clock's now less the backup interval, in days.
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
