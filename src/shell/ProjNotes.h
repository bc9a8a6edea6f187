// The project notes dialog: a project's free-text notes and its revision date.
#pragma once

#include <QString>

#include "project/TextLines.h"
#include "forms/Dialog1.h"

class QLineEdit;
class QPlainTextEdit;

// The notes as stored: each line without its trailing blanks, and no blank lines at the end.
TStringList TrimmedNoteLines(const TStringList& lines);

class TProjNotesForm : public TDialog1Form {
  Q_OBJECT

public:
  static constexpr int FormHelpContext = 1105;

  TProjNotesForm(QWidget* parent, TProject* project);

  QPlainTextEdit* Notes;
  QLineEdit* EditDate;

public slots:
  void btnOKClick() override;

protected:
  void FormShow() override;

private:
  QString FShownNotes;  // the memo's text as shown
};
