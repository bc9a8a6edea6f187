// What the report window tests share: the report fixture project opened from a copy in a
// temporary folder and calculated, the shipped data, scripted message and save dialogs, a main
// window service whose Auto Calc the test sets, and the program's report-window factory.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DataFolderScope.h"
#include "ScriptedSaveDialog.h"
#include "platform/MessageDialog.h"
#include "platform/Services.h"
#include "platform/TempStoreFolder.h"
#include "project/Node.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "reports/BaseReport.h"

// The menu item of that caption, searched through submenus too; null when there is none.
inline QAction* FindAction(QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions()) {
    if (action->text() == text) return action;
    if (action->menu())
      if (QAction* found = FindAction(action->menu(), text)) return found;
  }
  return nullptr;
}

inline const std::string ReportFixtures = std::string(PLUVEXIS_FIXTURES) + "/reports/";

// The main window as the model sees it: Auto Calc as the test sets it, switching recorded.
class TFakeMainWindow : public TMainWindowService {
public:
  bool AutoCalc() const override { return AutoCalcOn; }
  void SetAutoCalc(bool on) override {
    AutoCalcSwitches.push_back(on);
    AutoCalcOn = on;
  }
  bool AutoCalcOn = true;
  std::vector<bool> AutoCalcSwitches;
};

class TRecordingHelpService : public THelpService {
public:
  void ShowHelpContext(int helpContext) override { Contexts.push_back(helpContext); }
  std::vector<int> Contexts;
};

class ReportWindowTest : public testing::Test {
protected:
  ReportWindowTest() : Folder(Store.Path), SavedSettings(Settings()), HookScope(Messages) {
    Settings() = TProgramSettings{};
    Settings().DataFolder = std::string(PLUVEXIS_DATA) + "/";
    Settings().UnitsFile = "English";
    ResetShellServices();
    ShellServices().MainWindow = &MainWindow;
    PreviousFactory = SetReportWindowFactory(&CreateReportWindow);
    PlatformServices().Help = &Help;
    SetSaveDialogHook(&SaveDialog);
  }

  ~ReportWindowTest() override {
    project.reset();
    // Windows released by the test are freed here, while their test still runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetSaveDialogHook(nullptr);
    SetReportWindowFactory(PreviousFactory);
    ResetShellServices();
    ResetPlatformServices();
    Settings() = SavedSettings;
  }

  // Opens a copy of the fixture and calculates every node; fails the test when it cannot.
  TProject& Open(const std::string& fixture = "Report.pxp") {
    const std::string copy = Folder + fixture;
    std::filesystem::copy_file(ReportFixtures + fixture, copy,
                               std::filesystem::copy_options::overwrite_existing);
    project = std::make_unique<TProject>();
    EXPECT_TRUE(project->OpenProject(copy, false)) << ShownTexts();
    EXPECT_TRUE(project->CalculateAll()) << ShownTexts();
    return *project;
  }

  TNode& Node(const std::string& number) {
    TNode* node = project->FindNode(number);
    EXPECT_NE(node, nullptr) << number;
    return *node;
  }

  // The node's report window, opened (and shown) the way the Node Report command opens it.
  TBaseReportForm& Report(const std::string& number) {
    TNode& node = Node(number);
    node.OpenReport(true);
    EXPECT_FALSE(node.ReportWindows.empty());
    auto* form = dynamic_cast<TBaseReportForm*>(node.ReportWindows.back());
    EXPECT_NE(form, nullptr);
    QApplication::processEvents();
    return *form;
  }

  std::string ShownTexts() const { return Messages.Texts(); }

  TempStoreFolder Store;  // also the settings store
  const std::string Folder;
  TProgramSettings SavedSettings;
  TScriptedMessageDialog Messages;
  TMessageDialogHookScope HookScope;
  TFakeMainWindow MainWindow;
  TRecordingHelpService Help;
  ScriptedSaveDialog SaveDialog;
  TReportWindowFactory PreviousFactory = nullptr;
  std::unique_ptr<TProject> project;
};
