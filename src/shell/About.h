// The about box: the program's title and the facts a support request needs (folders, chamber
// renames, screen resolution), which the user can copy in one go.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The memo's lines: the program title, a copyright line, the folders, the chamber renames used
// and known, and the screen's pixels per inch with the grid-resizing setting.
std::vector<std::string> AboutLines(const std::string& programTitle, int screenDpi);

class TAboutBox : public QDialog {
  Q_OBJECT

public:
  static constexpr int HelpContext = 100;
  static constexpr int URLHelpContext = 500;

  TAboutBox(QWidget* owner, const std::string& programTitle);

  QLabel* ProgramIconLabel;  // the program's icon beside its title
  QLabel* ProductName;
  QLabel* URL;
  QPlainTextEdit* Memo1;
  QPushButton* btnOK;
  QPushButton* btnCopy;

public slots:
  void URLClick();
  void btnCopyClick();  // every line of the memo to the clipboard

protected:
  void showEvent(QShowEvent* event) override;  // FormShow: the focus on OK
};
