// The plain modal dialog every simple dialog descends from: OK, Cancel and Help under a client
// area, centred on the active window, and the way a bad entry is reported to the user.
#pragma once

#include <QDialog>

#include <exception>
#include <functional>
#include <initializer_list>

#include "platform/qt/DialogPlacement.h"
#include "forms/FrameProject.h"

class QAbstractItemView;
class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TProject;

class TDialog1Form : public QDialog, public TFrameProjectHolder {
  Q_OBJECT

public:
  // project: the project whose units the dialog's input frames show (may be none).
  explicit TDialog1Form(QWidget* parent = nullptr, TProject* project = nullptr);
  ~TDialog1Form() override;

  // The input-error box for any exception; see ShowInputErrorBox. Tabbed dialogs first bring
  // the tab that was being read to the front.
  virtual int ShowInputError(const std::exception& error);
  // Reads and checks fields inside one protected block; an exception goes to ShowInputError and
  // the result is false (the dialog stays open on the bad field).
  bool TryInput(const std::function<void()>& block);

  // TFrameProjectHolder
  TProject* FrameProject() const override { return MyProject; }

  // Whether tool tips show: the "Show Popup Data Entry Tips" setting when the form was created.
  bool ShowHint() const { return FShowHint; }

  QPushButton* btnOK;
  QPushButton* btnCancel;
  QPushButton* btnHelp;
  TProject* MyProject;  // not owned; may be none
  int HelpContext = 0;

public slots:
  // Each descendant reads its fields here and accepts the dialog when they are good; the base
  // sets no result.
  virtual void btnOKClick() {}
  virtual void btnHelpClick();

protected:
  // Descendants put their controls into this widget (it has no layout of its own).
  QWidget* ClientArea;
  QHBoxLayout* ButtonRow;
  // Fixed-size dialogs keep their built size; a sizeable one may grow beyond it.
  void SetSizeable(bool sizeable);
  // A dialog that picks one thing: Enter takes the choice as OK does, from whichever control
  // holds the focus (a list moved with the arrows, a drop-down), and so does a double click on
  // an item of the lists given.
  void MakePicker(std::initializer_list<QAbstractItemView*> lists = {});
  // Runs once, as the dialog is first shown, before it is placed (captions set here are kept
  // whole); descendants call the inherited one first. The focus goes to the first field on
  // screen unless it gives it to another.
  virtual void FormShow() {}
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Tab and Shift+Tab go through the fields in the order they stand on screen.
  bool focusNextPrevChild(bool next) override;

private:
  void FormCreate();
  // A dialog the user may size opens as wide as its fields ask (a table its columns), as far as
  // the screen it opens on allows.
  void WidenToFields();
  // A dialog taller or wider than the screen it opens on is cut to the screen: its fields
  // scroll and its buttons stay in view.
  void FitToScreen();

  QVBoxLayout* FMainLayout;
  QScrollArea* FScroller = nullptr;  // holds the client area once the dialog had to be cut
  bool FShowHint = true;
  bool FShown = false;
};
