// The main window's menus, its two tool bars with the rainfall-event selector and the drop-down
// buttons, the diagram's pop-up menu, and the menu items that are no actions (view status, Auto
// Calc, Read-Only, the folders and help).
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <string>
#include <vector>

#include "platform/Services.h"
#include "project/DiagDisp.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/Utils.h"
#include "shell/About.h"
#include "forms/HelpCommands.h"
#include "shell/HelpTexts.h"
#include "shell/Main.h"

namespace {

constexpr int DiagramMenuHelp = 2000;
constexpr int NodeMenuHelp = 3000;
constexpr int ViewMenuHelp = 5000;
constexpr int FolderMenuHelp = 5250;
constexpr int PrintMenuHelp = 5400;
constexpr int SettingsMenuHelp = 6000;
constexpr int HelpMenuHelp = 7000;
constexpr int TutorialHelp = 10000;

// The help context is a dynamic property on the menu's own action, the object that stands for the
// menu in the bar.
QMenu* AddMenu(QMenuBar* bar, const char* caption, int helpContext) {
  QMenu* menu = bar->addMenu(QString::fromLatin1(caption));
  menu->menuAction()->setProperty("helpContext", helpContext);
  return menu;
}

// Adds the actions in groups, a separator between groups.
void AddGroups(QMenu* menu, const std::vector<std::vector<QAction*>>& groups) {
  for (const std::vector<QAction*>& group : groups) {
    // An empty menu gets no leading separator, while a menu that already has items gets one before
    // the first group. CreateMenus relies on this to add groups after single items.
    if (!menu->isEmpty()) menu->addSeparator();
    for (QAction* action : group) menu->addAction(action);
  }
}

void OpenFolder(const std::string& folder) {
  // An empty path is skipped, so a folder item whose setting is blank does nothing.
  if (!folder.empty()) PlatformServices().Shell->ShellOpen(NativeFileName(folder));
}

}  // namespace

// Makes a second menu item that mirrors an action under another caption, since one QAction carries
// one text everywhere it appears. The form owns the item; a null menu leaves it unattached for the
// caller to place later.
QAction* TMainForm::ActionItem(QMenu* menu, QAction* action, const char* caption) {
  auto* item = new QAction(this);
  const QString text = QString::fromLatin1(caption);
  // Captures by value, because it runs again long after this method has returned.
  const auto follow = [item, action, text] {
    // The shortcut stays the action's own: the item only shows it.
    const QString keys = action->shortcut().toString(QKeySequence::NativeText);
    // Qt menus draw the text behind a tab in the shortcut column, so the key shows there without
    // being registered a second time. An action without a shortcut gets the plain caption.
    item->setText(keys.isEmpty() ? text : text + QLatin1Char('\t') + keys);
    item->setEnabled(action->isEnabled());
    item->setVisible(action->isVisible());
    item->setCheckable(action->isCheckable());
    item->setChecked(action->isChecked());
    item->setToolTip(action->toolTip());
    item->setStatusTip(action->statusTip());
  };
  // The changed signal reports later changes only, so the present state has to be copied once by
  // hand.
  follow();
  item->setProperty("helpContext", action->property("helpContext"));
  // With the item as context object the connection ends when the item is destroyed, so the lambda
  // can't run on a dead pointer.
  connect(action, &QAction::changed, item, follow);
  // A click is passed to the action itself, so its handlers run just as they do from a tool bar or
  // shortcut.
  connect(item, &QAction::triggered, action, [action] { action->trigger(); });
  if (menu) menu->addAction(item);
  return item;
}

// Has to run before CreateToolBars, which puts HelpContents, created here, on the tool bar.
void TMainForm::CreateMenus() {
  QMenuBar* bar = menuBar();
  // Builds an item with a handler of its own instead of an existing action. The handler is copied
  // into the connection, so it outlives this method, and the enabling is scheduled after it has
  // run because it may have changed what is allowed.
  const auto item = [this](QMenu* menu, const char* caption, std::function<void()> handler) {
    QAction* action = menu->addAction(QString::fromLatin1(caption));
    connect(action, &QAction::triggered, this, [this, handler] {
      RunHandler(handler);
      ScheduleEnabling();
    });
    return action;
  };

  DiagramMenu = AddMenu(bar, "&Diagram", DiagramMenuHelp);
  AddGroups(DiagramMenu, {{ActionDiagPanToNode, ActionDiagPanToXY},
                          {ActionDiagPanUp, ActionDiagPanDown, ActionDiagPanRight, ActionDiagPanLeft},
                          {ActionDiagZoomIn, ActionDiagZoomOut, ActionDiagZoomCloseup, ActionDiagZoomFull,
                           ActionDiagZoomSelected},
                          {ActionDiagRefresh}});

  NodeMenu = AddMenu(bar, "&Node", NodeMenuHelp);
  AddGroups(NodeMenu, {{ActionNodeNew, ActionNodeEdit, ActionNodeConvert, ActionNodeRaise, ActionNodeMoveToXY,
                        ActionNodeRenumber, ActionNodeReroute, ActionNodeLock},
                       {ActionNodeDelete, ActionNodeCut, ActionNodeCopy, ActionNodePaste, ActionNodeAdd},
                       {ActionNodeUndoHistory, ActionNodeUndoNow, ActionNodeRedoNow},
                       {ActionNodeFind, ActionNodeSelect, ActionNodeSelectAll, ActionNodeInvert}});

  ViewMenu = AddMenu(bar, "&View", ViewMenuHelp);
  // The menu names the reports in full; the actions keep their short captions.
  ActionItem(ViewMenu, ActionViewReport, "&Node Report");
  ActionItem(ViewMenu, ActionViewCompare, "&Comparison Report");
  ActionItem(ViewMenu, ActionViewProject, "&Project Report");
  // The three report items are already in the menu, so this starts with a separator.
  AddGroups(ViewMenu, {{ActionViewMinimize, ActionViewRestore, ActionViewClose}, {ActionViewAll, ActionViewMesgs}});
  // Added singly after the groups, so it joins the group of ActionViewAll and ActionViewMesgs
  // without a separator.
  ViewStatus = item(ViewMenu, "&Status", [this] { ViewStatusClick(); });
  ViewStatus->setCheckable(true);
  ViewStatus->setProperty("helpContext", 5210);
  AddGroups(ViewMenu, {{ActionViewResultLayers, ActionViewDrawing},
                       {ActionViewChamber, ActionViewUH, ActionViewStorm, ActionViewIDF, ActionViewRainfall}});
  // A child of the View menu, which the recursive findChildren search below still finds.
  QMenu* folders = ViewMenu->addMenu(QStringLiteral("Folder"));
  folders->menuAction()->setProperty("helpContext", FolderMenuHelp);
  item(folders, "Project", [this] {
    // The current project is looked up at the click, not when the menu is built, so the item
    // follows a change of project.
    if (FCurrentProject) OpenFolder(FCurrentProject->Path);
  });
  item(folders, "Default", [] { OpenFolder(Settings().ProjPath); });
  item(folders, "Samples", [] { OpenFolder(Settings().ProjDir1); });
  item(folders, "Rainfall", [] { OpenFolder(GetRainfallFolder()); });
  item(folders, "IDF", [] { OpenFolder(GetIDFFolder()); });
  item(folders, "Chambers", [] { OpenFolder(GetChambersFolder()); });
  item(folders, "Program", [] { OpenFolder(Settings().ProgramFolder); });
  item(folders, "Prog. Data", [] { OpenFolder(Settings().DataFolder); });
  item(folders, "App. Data", [] { OpenFolder(Settings().DataDir1); });

  PrintMenu = AddMenu(bar, "P&rint", PrintMenuHelp);
  AddGroups(PrintMenu, {{ActionPrintReport, ActionPrintDiag, ActionExportDiag, ActionCopyDiag},
                        {ActionPageSet, ActionPrintSet}});

  SettingsMenu = AddMenu(bar, "&Settings", SettingsMenuHelp);
  SettingsMenu->addAction(ActionSetCalc);
  SettingsMenu->addAction(SetAuto);
  // SetAuto already exists at this point; only its help context is set here.
  SetAuto->setProperty("helpContext", 6080);
  AddGroups(SettingsMenu, {{ActionSetUnits, ActionSetWatershed, ActionSetLand, ActionSetPrice, ActionSetDiag,
                            ActionSetExport}});
  SetReadOnly = item(SettingsMenu, "&Read-Only", [this] { SetReadOnlyClick(); });
  SetReadOnly->setCheckable(true);
  SetReadOnly->setProperty("helpContext", 6100);
  SettingsMenu->addSeparator();
  SettingsMenu->addAction(ActionSetGen);
  SetMerge = item(SettingsMenu, "&Merge...", [this] { SetMergeClick(); });
  SetMerge->setProperty("helpContext", 6160);
  SetNetwork = item(SettingsMenu, "Ne&twork...", [this] { SetNetworkClick(); });
  SetNetwork->setProperty("helpContext", 6130);

  HelpMenu = AddMenu(bar, "&Help", HelpMenuHelp);
  HelpContents = item(HelpMenu, "&Contents", [] { PlatformServices().Help->ShowHelpContext(0); });
  item(HelpMenu, "&Index", [] { OpenHelpAddress(Settings().HelpIndex); });
  item(HelpMenu, "&Tutorials", [] { PlatformServices().Help->ShowHelpContext(TutorialHelp); });
  item(HelpMenu, "Reference &Manual", [] { OpenHelpAddress(Settings().ManualPage); });
  HelpMenu->addSeparator();
  item(HelpMenu, "&Support Page", [] { OpenHelpAddress(Settings().SupportPage); });
  HelpMenu->addSeparator();
  AddHelpTextItems(HelpMenu, this, 0, 4);
  HelpMenu->addSeparator();
  item(HelpMenu, "Software Cha&nges", [] { OpenHelpAddress(NativeFileName(ChangesPage())); });
  AddHelpTextItems(HelpMenu, this, 4, 1);
  HelpMenu->addSeparator();
  // The box lives on the stack and exec blocks until it is closed, so nothing is left to free.
  HelpAbout = item(HelpMenu, "&About...", [this] {
    TAboutBox about(this, ProgramTitle());
    about.exec();
  });

  // Every menu shows the enabling of this moment.
  for (QMenu* menu : findChildren<QMenu*>())
    connect(menu, &QMenu::aboutToShow, this, [this] { RunHandler([this] { UpdateEnabling(); }); });

  // Created after the loop above on purpose of order: the loop connects just the menus that exist
  // by then, and this one gets its update from PopupMenuPopup instead.
  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  // These two are made once and owned by the form, so they survive each clearing of the pop-up
  // menu and can be added again.
  PopupReportItem = ActionItem(nullptr, ActionViewReport, "&Node Report");
  PopupCompareItem = ActionItem(nullptr, ActionViewCompare, "&Comparison Report");
}

void TMainForm::CreateToolBars() {
  ToolBar = addToolBar(QStringLiteral("ToolBar"));
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  ToolBar->setMovable(false);
  // The View and Print menus both say "Report": on one tool bar the two buttons must differ.
  ActionViewReport->setIconText(QStringLiteral("Node Report"));
  // The icon text is what tool buttons show; the captions in the menus stay as they are.
  ActionPrintReport->setIconText(QStringLiteral("Print Report"));
  for (const std::vector<QAction*>& group :
       std::vector<std::vector<QAction*>>{{ActionDiagZoomIn, ActionDiagZoomOut, ActionDiagZoomCloseup, ActionDiagZoomFull},
                                          {ActionNodeFind, ActionNodeDelete, ActionNodeEdit},
                                          {ActionViewReport, ActionViewCompare, ActionViewProject},
                                          {ActionPrintReport, ActionPrintDiag},
                                          {ActionViewAll, ActionSetCalc}}) {
    for (QAction* action : group) ToolBar->addAction(action);
    // The separator after the last group divides it from the event selector.
    ToolBar->addSeparator();
  }
  EventSelectBox = new QComboBox(ToolBar);
  EventSelectBox->setObjectName(QStringLiteral("EventSelectBox"));
  EventSelectBox->setFixedWidth(96);
  EventSelectBox->setToolTip(QStringLiteral("Rainfall event"));
  EventSelectBox->setStatusTip(QStringLiteral("Select rainfall event"));
  // activated comes from the user's choice alone. With a signal that also reports program changes,
  // each refill in RefreshEventSelector would select an event in the project.
  connect(EventSelectBox, &QComboBox::activated, this, [this] {
    RunHandler([this] { EventSelectBoxChange(); });
    ScheduleEnabling();
  });
  ToolBar->addWidget(EventSelectBox);
  ToolBar->addSeparator();
  ToolBar->addAction(HelpContents);

  RightBar = new QToolBar(QStringLiteral("RightBar"), this);
  RightBar->setObjectName(QStringLiteral("RightBar"));
  RightBar->setMovable(false);
  addToolBar(Qt::RightToolBarArea, RightBar);
  // Makes a button that has no command of its own: InstantPopup opens the menu on the press.
  const auto dropDown = [this](const char* caption, const char* hint, QMenu* menu) {
    auto* button = new QToolButton(RightBar);
    button->setText(QString::fromLatin1(caption));
    button->setToolTip(QString::fromLatin1(hint));
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    RightBar->addWidget(button);
    // The menus of these buttons are created after CreateMenus has connected its own, so each
    // needs this connection to show current enabling.
    connect(menu, &QMenu::aboutToShow, this, [this] { RunHandler([this] { UpdateEnabling(); }); });
    return button;
  };
  ImportPopupMenu = new QMenu(this);
  // A mirrored item gives the command its own caption here, while the two actions below are shared
  // as they are.
  ActionItem(ImportPopupMenu, ActionImportWatershed, "Import Now!");
  ImportPopupMenu->addAction(ActionViewResultLayers);
  ImportPopupMenu->addAction(ActionViewDrawing);
  LibraryPopupMenu = new QMenu(this);
  // The same action objects as in the View menu, so enabling and check marks agree in both places.
  for (QAction* action : {ActionViewChamber, ActionViewUH, ActionViewStorm, ActionViewIDF, ActionViewRainfall})
    LibraryPopupMenu->addAction(action);
  RightBar->addAction(ActionSetUnits);
  RightBar->addAction(ActionSetWatershed);
  // RefreshProjectEnabling switches this button together with ActionImportWatershed, so its whole
  // menu is out of reach while import isn't possible.
  btnImportControl = dropDown("Import Control", "Watershed Import Controls", ImportPopupMenu);
  btnImportControl->setObjectName(QStringLiteral("btnImportControl"));
  for (QAction* action : {ActionSetLand, ActionSetPrice, ActionSetDiag, ActionSetExport, ActionSetGen,
                          ActionPageSet, ActionPrintSet})
    RightBar->addAction(action);
  btnLibrary = dropDown("Library", "View Library", LibraryPopupMenu);
  btnLibrary->setObjectName(QStringLiteral("btnLibrary"));
}

void TMainForm::PopupMenuPopup() {
  // Must come first: the tests below read isEnabled, and the two mirrored report items pick up
  // their state from their actions' changed signals during this call.
  UpdateEnabling();
  // QMenu deletes only actions it owns, here the separators of the last showing; the commands
  // belong elsewhere and live on.
  PopupMenu->clear();
  // Only what can be done now is offered.
  const std::vector<std::vector<QAction*>> groups = {
      {ActionNodeEdit, ActionNodeConvert, ActionNodeRaise, ActionNodeRenumber, ActionNodeReroute, ActionNodeLock},
      {PopupReportItem, PopupCompareItem},
      {ActionNodeDelete, ActionNodeCut, ActionNodeCopy, ActionNodePaste, ActionNodeAdd},
      {ActionNodeUndoHistory, ActionNodeUndoNow, ActionNodeRedoNow}};
  for (const std::vector<QAction*>& group : groups) {
    // Starts true while the menu is still empty, so no separator leads the menu. If the first
    // group has nothing enabled and the second has two items, those two stand alone; a third group
    // with one enabled item then brings exactly one separator.
    bool separated = PopupMenu->isEmpty();
    for (QAction* action : group) {
      if (!action->isEnabled()) continue;
      if (!separated) PopupMenu->addSeparator();
      separated = true;
      PopupMenu->addAction(action);
    }
  }
}

// ---- Menu items that are no actions ----

void TMainForm::ViewStatusClick() {
  if (!FCurrentProject || !FCurrentProject->Display) return;
  TDiagDisp& view = *FCurrentProject->Display;
  view.StatusView = !view.StatusView;
  // A click has already toggled the checkable item, so its mark is set from the project's value to
  // keep the two in step.
  ViewStatus->setChecked(view.StatusView);
  FCurrentProject->Changed(true, false, false);
}

// Flips the form's own flag through SetAutoCalc; the state belongs to the window, not to a
// project.
void TMainForm::SetAutoClick() { SetAutoCalc(!FAutoCalc); }

void TMainForm::SetReadOnlyClick() {
  if (!FCurrentProject) return;
  FCurrentProject->SetReadOnly(!FCurrentProject->ReadOnly);
  // The caption, the check mark and the enabling of the editing commands all depend on the flag
  // just changed.
  RefreshUI();
}

