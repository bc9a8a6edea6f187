// The picker of earlier projects: a folder holding an index "P0" of numbered project files, and
// one of its projects.
#pragma once

#include <string>

#include "forms/Dialog1.h"

class QComboBox;
class QFileSystemModel;
class QListWidget;
class QTreeView;

class TSel5Form : public TDialog1Form {
  Q_OBJECT

public:
  explicit TSel5Form(QWidget* parent = nullptr);
  ~TSel5Form() override;

  // Lists the projects of the folder's index (any case of "P0"): "(none)" without one; an index
  // of an unknown layout says "Invalid Import Directory" and lists nothing.
  void ShowFolder(const std::string& folder);
  std::string Folder() const { return FFolder; }

  // The drive box: on this system the one root, kept for the form's layout.
  QComboBox* DriveComboBox;
  QTreeView* DirList;
  QListWidget* ProjectList;

  // Results after OK: the chosen project's name (safe for file names) and its project file.
  std::string ProjectName;
  std::string ProjectFile;

  void DriveComboBoxChange();
  void DirListChange();
  void btnOKClick() override;

protected:
  void FormShow() override;

private:
  QFileSystemModel* FFolders;
  std::string FFolder;
};
