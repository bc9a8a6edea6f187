// The tabbed modal dialog: a page control above the buttons, an Apply button, the project and
// node being edited, and the rule that Apply reads only the visible tabs and brings the tab of a
// bad field to the front.
#pragma once

#include <QWidget>

#include "forms/Dialog1.h"

class QTabWidget;
class TNode;

// One tab of a page control, with the help topic shown while it is active (0: the form's).
class TTabSheet : public QWidget {
  Q_OBJECT

public:
  explicit TTabSheet(QWidget* parent = nullptr) : QWidget(parent) {}
  int HelpContext = 0;
};

class TDialog2Form : public TDialog1Form {
  Q_OBJECT

public:
  // The dialog has no owner; its General tab is the active one.
  TDialog2Form(TProject* project, TNode* node);

  // Appends a tab to the page control.
  TTabSheet* AddTab(const QString& caption, int helpContext = 0);
  // Whether the tab is shown in the page control (a hidden tab is neither read nor validated).
  bool IsTabVisible(const TTabSheet* tab) const;
  void SetTabVisible(TTabSheet* tab, bool visible);
  TTabSheet* ActiveTab() const;
  void SetActiveTab(TTabSheet* tab);

  // ErrorTab := tab; true when the tab is visible.
  bool SetErrorTab(TTabSheet* tab);
  // Brings ErrorTab (when set) to the front, then shows the error as the plain dialog does.
  int ShowInputError(const std::exception& error) override;

  QPushButton* btnApply;
  QTabWidget* PageControl;
  TTabSheet* General;
  TNode* MyNode;  // not owned; may be none
  // The tab whose fields the running Apply reads; none after an Apply that found no error.
  TTabSheet* ErrorTab = nullptr;

public slots:
  // Clears ErrorTab, reads the visible tabs (ApplyTabs) in one protected block, shows the first
  // failure on its tab, then runs AfterApply. Apply alone never closes the dialog.
  virtual void btnApplyClick();
  // Apply, then OK only when it found no error.
  void btnOKClick() override;
  // Help on the active tab's topic, else the form's.
  void btnHelpClick() override;

protected:
  // Reads, checks and stores each tab in the dialog's own order: "if (SetErrorTab(tab)) ...".
  virtual void ApplyTabs() {}
  // The closing steps every Apply runs, also after a failure; succeeded is ErrorTab == none.
  virtual void AfterApply(bool /*succeeded*/) {}
};
