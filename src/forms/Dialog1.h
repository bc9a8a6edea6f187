// The plain modal dialog every simple dialog descends from: OK, Cancel and Help under a client
// area, centred on the active window, and the way a bad entry is reported to the user.
#pragma once

#include <QDialog>

#include <exception>
#include <functional>

#include "platform/qt/DialogPlacement.h"
#include "forms/FrameProject.h"

class QHBoxLayout;
class QPushButton;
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
  // Runs once, as the dialog is first shown, before it is placed (captions set here are kept
  // whole); descendants call the inherited one first.
  virtual void FormShow() {}
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FormCreate();

  QVBoxLayout* FMainLayout;
  bool FShowHint = true;
  bool FShown = false;
};
