// The message window: lists the calculation messages of one project, coloured by kind, with the
// calculation progress bar; a click jumps to a line's node, drawing entity or help topic.
#pragma once

#include <QColor>
#include <QWidget>

#include <span>
#include <string>

#include "project/Mesg.h"

class QListWidget;
class QMenu;
class QAction;
class QProgressBar;
class QPushButton;

class TMesgForm : public QWidget, public TMesgWindow {
  Q_OBJECT

public:
  // Installs itself as the message log's window for its life, hidden until the first message;
  // unattended (nobody at the screen), never shown.
  explicit TMesgForm(bool unattended = false, QWidget* parent = nullptr);
  ~TMesgForm() override;

  // ---- TMesgWindow ----
  void ResetLines(const std::string& caption) override;
  void AddLines(std::span<const std::string> lines) override;
  void ShowLastLine() override;
  void Repaint() override;
  void SetProgressPosition(int position) override;
  void ShowStop(bool shown) override;
  // Unattended, on standard error: the window is never shown.
  void Tell(const std::string& line) override;

  // What the selected line refers to; everything none without a selection.
  void SelectedItem(TMesgItems& items) const;
  TProject* MesgProject() const { return MessageLog().MesgProject(); }
  // Selects the line under a point of the list and sets which pop-up items apply; false (no
  // pop-up) over no line.
  bool PrepareMessageMenu(const QPoint& listPosition);

  // Colour of a line's text: green for a note, yellow for a hint, red for a warning, else black.
  static QColor LineColor(const std::string& text);
  static constexpr int HelpContext = 5800;

  QListWidget* MesgList;
  QMenu* MessageMenu;
  QAction* MenuDetails;
  QAction* MenuEntityFind;
  QAction* MenuNodeFind;
  QAction* MenuNodeReport;
  QAction* MenuNodeEdit;
  QAction* MenuCalcSet;
  QPushButton* btnCopy;
  QPushButton* btnPrint;
  QPushButton* btnGroup;
  QPushButton* btnShowAll;
  QPushButton* btnHelp;
  QProgressBar* ProgressBar;
  QPushButton* btnStop;  // while a calculation runs

public slots:
  void MesgListClick();
  void MesgListContextPopup(const QPoint& listPosition);
  void MenuDetailsClick() { MesgListClick(); }
  void MenuEntityFindClick();
  void MenuNodeFindClick();
  void MenuNodeReportClick();
  void MenuNodeEditClick();
  void MenuCalcSetClick();
  void btnCopyClick();
  void btnPrintClick();
  void btnGroupClick();
  void btnShowAllClick();
  void btnHelpClick();

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreateControls();
  void ConnectHandlers();
  void UpdateListHint();
  void PrintMessages();

  const bool Unattended;
};

// The program's message window while one exists.
TMesgForm* MessageWindow();
