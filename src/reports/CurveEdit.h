// The editor of one library data file's raw key=value text (rainfall, IDF, unit hydrograph,
// chamber or units files). It keeps the file's "Name=" line in step with the file name, saves
// under the name that line gives, and tidies pasted data into key lines.
#pragma once

#include <string>

#include "forms/Dialog1.h"

class QPlainTextEdit;

class TCurveEditForm : public TDialog1Form {
  Q_OBJECT

public:
  // fileName: the file to edit (also the caption); instructions: a text file offered by the
  // Instructions button (empty: none). The file's lines are loaded here; raises a read error.
  TCurveEditForm(QWidget* parent, const std::string& fileName, const std::string& instructions = {});

  QPlainTextEdit* Memo;
  QPushButton* btnFormat;
  QPushButton* btnInstruct;

  // Where saved files go (with a trailing "/"); empty: beside the edited file. Set before showing.
  std::string SaveFolder;
  // After the dialog: the saved file's name without folder and extension; empty when nothing was
  // saved.
  std::string SavedName() const { return FSavedName; }
  // Whether the editor itself put the "Name=" line at the top.
  bool NameInserted() const { return FInserted; }

public slots:
  void btnOKClick() override;
  void btnFormatClick();
  void btnInstructClick();
  void reject() override;

protected:
  void FormShow() override;
  void closeEvent(QCloseEvent* event) override;

private:
  std::string FileName() const;
  bool CanClose();
  // Writes the memo to the target; false (shown) on a write error.
  bool SaveTo(const std::string& target);

  std::string FInstructions;
  std::string FSavedName;
  std::string FFileName;  // as the file system has it: the title shows it, never stands for it
  bool FInserted = false;
};

// The index of the first line whose text before its first "=" is the key (any case), and its
// value trimmed; -1 and empty when none.
int FindKeyLine(const std::string& text, const std::string& key, std::string& value);
