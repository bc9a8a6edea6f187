// The tabbed modal dialog and its Apply protocol.
#include "forms/Dialog2.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/Services.h"
#include "forms/AppException.h"

TDialog2Form::TDialog2Form(TProject* project, TNode* node)
    : TDialog1Form(nullptr, project), MyNode(node) {
  btnApply = new QPushButton(QStringLiteral("Apply"), this);
  btnApply->setAutoDefault(false);
  ButtonRow->insertWidget(ButtonRow->indexOf(btnHelp), btnApply);
  setTabOrder(btnCancel, btnApply);
  setTabOrder(btnApply, btnHelp);
  connect(btnApply, &QPushButton::clicked, this, [this] { RunHandler([this] { btnApplyClick(); }); });

  auto* clientLayout = new QVBoxLayout(ClientArea);
  clientLayout->setContentsMargins(0, 0, 0, 0);
  PageControl = new QTabWidget(ClientArea);
  // The dialog widens to show every tab's caption whole, never cut or behind scroll arrows.
  PageControl->tabBar()->setElideMode(Qt::ElideNone);
  PageControl->tabBar()->setUsesScrollButtons(false);
  clientLayout->addWidget(PageControl);
  General = AddTab(QStringLiteral("General"));
  SetActiveTab(General);
}

TTabSheet* TDialog2Form::AddTab(const QString& caption, int helpContext) {
  auto* tab = new TTabSheet(PageControl);
  tab->HelpContext = helpContext;
  PageControl->addTab(tab, caption);
  return tab;
}

bool TDialog2Form::IsTabVisible(const TTabSheet* tab) const {
  const int index = PageControl->indexOf(const_cast<TTabSheet*>(tab));
  return index >= 0 && PageControl->isTabVisible(index);
}

void TDialog2Form::SetTabVisible(TTabSheet* tab, bool visible) {
  const int index = PageControl->indexOf(tab);
  if (index >= 0) PageControl->setTabVisible(index, visible);
}

TTabSheet* TDialog2Form::ActiveTab() const {
  return qobject_cast<TTabSheet*>(PageControl->currentWidget());
}

void TDialog2Form::SetActiveTab(TTabSheet* tab) {
  if (tab != nullptr && PageControl->indexOf(tab) >= 0) PageControl->setCurrentWidget(tab);
}

bool TDialog2Form::SetErrorTab(TTabSheet* tab) {
  ErrorTab = tab;
  return IsTabVisible(tab);
}

int TDialog2Form::ShowInputError(const std::exception& error) {
  if (ErrorTab != nullptr) SetActiveTab(ErrorTab);
  return TDialog1Form::ShowInputError(error);
}

void TDialog2Form::btnApplyClick() {
  ErrorTab = nullptr;
  TryInput([this] {
    ApplyTabs();
    ErrorTab = nullptr;
  });
  AfterApply(ErrorTab == nullptr);
}

void TDialog2Form::btnOKClick() {
  btnApplyClick();
  if (ErrorTab == nullptr) accept();
}

void TDialog2Form::btnHelpClick() {
  const TTabSheet* tab = ActiveTab();
  const int context = tab != nullptr && tab->HelpContext != 0 ? tab->HelpContext : HelpContext;
  PlatformServices().Help->ShowHelpContext(context);
}
