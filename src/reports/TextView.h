// A plain text file shown read-only in a window of its own: fixed-pitch text, word wrap on
// request, a find that ignores case, and printing through the page engine. Several can be open.
#pragma once

#include <string>
#include <vector>

#include "forms/Dialog1.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

class TTextViewForm : public TDialog1Form {
  Q_OBJECT

public:
  explicit TTextViewForm(QWidget* owner);

  QPlainTextEdit* TextBox;
  QCheckBox* cbWordWrap;
  QLineEdit* FindBox;
  QPushButton* FindButton;
  QPushButton* btnPrint;

  // Character position of the last match; -1 when none (the next find starts at the top).
  int FoundPosition() const { return FFound; }
  // Loads the file's lines into the box; raises the read error.
  void LoadFile(const std::string& fileName);

public slots:
  void FindButtonClick();
  void FindBoxChange();
  void btnPrintClick();
  void cbWordWrapClick();

protected:
  void FormShow() override;

private:
  void SetFound(int position);
  int FFound = -1;
};

// The lines as one text for a text box: line ends "\n", none after the last line.
QString LinesAsText(const std::vector<std::string>& lines);

// A viewer owned by the owner window, shown (not modal) on the file with word wrap as asked.
// An empty name shows nothing and gives none; a file that cannot be read is reported, and the
// viewer closes again (none is returned).
TTextViewForm* ShowTextFile(QWidget* owner, const std::string& fileName, bool wordWrap);
