// What the main window tests share: a private folder for projects and settings, the shipped
// units, scripted messages and file dialogs, a clock the test sets, and a main window whose way
// of ending the program is recorded instead of taken.
#pragma once

#include <QApplication>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DataFolderScope.h"
#include "ShellTestSupport.h"
#include "platform/MessageDialog.h"
#include "platform/Services.h"
#include "platform/TempStoreFolder.h"
#include "platform/TestFiles.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "forms/FileDialogs.h"
#include "shell/Main.h"

// Answers file dialogs from a queue (an empty answer cancels) and records what they showed.
class TScriptedFileDialogs : public TFileDialogService {
public:
  bool OpenFile(const TFileDialogRequest& request, std::string& fileName) override {
    return Answer(request, fileName);
  }
  bool SaveFile(const TFileDialogRequest& request, std::string& fileName) override {
    return Answer(request, fileName);
  }
  std::deque<std::string> Answers;
  std::vector<TFileDialogRequest> Requests;

private:
  bool Answer(const TFileDialogRequest& request, std::string& fileName) {
    Requests.push_back(request);
    if (Answers.empty()) return false;
    fileName = Answers.front();
    Answers.pop_front();
    return !fileName.empty();
  }
};

// Both clocks run together as Value moves; WallStep sets the wall clock apart (a clock set back
// by hand or by a time server), which the steady clock never follows.
class TTestClock : public TClockService {
public:
  double Now() const override { return Value + WallStep; }
  double Elapsed() const override { return Value; }
  double Value = 45000;  // days since 1899-12-30
  double WallStep = 0;   // days
};

class MainFormTest : public testing::Test {
protected:
  MainFormTest()
      : Folder(Store.Path),
        SavedSettings(Settings()),
        HookScope(Messages),
        DialogsScope(&FileDialogs) {
    std::filesystem::create_directories(Folder + "program");
    std::filesystem::create_directories(Folder + "appdata");
    TProgramSettings& settings = Settings();
    settings.ProgramFolder = Folder + "program/";
    settings.DataDir1 = Folder + "appdata/";
    settings.ProjPath = Folder;
    settings.UnitsFile = "English";
    settings.StartupSwitch = true;  // no tutorial offer
    settings.SplashTime = 0;
    settings.BackupInt = 0;
    settings.LockProject = true;
    settings.UpdatePath = true;
    settings.Minimize = true;
    settings.ShowCmd = false;
    settings.SkipMesgs.reset();
    PreviousClock = ShellServices().Clock;
    ShellServices().Clock = &Clock;
    PlatformServices().Help = &Help;
  }

  ~MainFormTest() override {
    form.reset();
    ShellServices().Clock = PreviousClock;
    ResetPlatformServices();
    Settings() = SavedSettings;
  }

  // The window, created on first use, its size fixed so the diagram has room.
  TMainForm& Form(bool unattended = false) {
    if (!form) {
      form = std::make_unique<TMainForm>(unattended);
      form->Terminate = [this](int code) { Terminated.push_back(code); };
      form->HaltProcess = [this](int code) { Halted.push_back(code); };
      form->resize(800, 600);
      form->show();
      QApplication::processEvents();
    }
    return *form;
  }

  // Copies a fixture of tests/fixtures/ui/shell into the folder; returns the copy's full name.
  std::string Copy(const std::string& fixture, const std::string& name = {}) {
    const std::string target = Folder + (name.empty() ? fixture : name);
    std::filesystem::copy_file(std::string(PLUVEXIS_FIXTURES) + "/ui/shell/" + fixture, target,
                               std::filesystem::copy_options::overwrite_existing);
    return target;
  }

  // Opens a copy of the report windows' fixture project (tests/fixtures/reports/Report.pxp) in
  // the window.
  TProject& OpenReportFixture() {
    const std::string file = Folder + "Report.pxp";
    std::filesystem::copy_file(std::string(PLUVEXIS_FIXTURES) + "/reports/Report.pxp", file,
                               std::filesystem::copy_options::overwrite_existing);
    TProject* project = Form().OpenProject(file, true);
    EXPECT_NE(project, nullptr);
    return *project;
  }

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const TMessageDialogRequest& request : Messages.Requests) texts.push_back(request.Text);
    return texts;
  }

  bool Shown(const std::string& part) const {
    for (const TMessageDialogRequest& request : Messages.Requests)
      if (request.Text.find(part) != std::string::npos) return true;
    return false;
  }

  TempStoreFolder Store;  // also the settings store
  const std::string Folder;
  TShippedDataScope Data;
  TProgramSettings SavedSettings;
  TScriptedMessageDialog Messages;
  TMessageDialogHookScope HookScope;
  TScriptedFileDialogs FileDialogs;
  TFileDialogsScope DialogsScope;
  TTestClock Clock;
  TClockService* PreviousClock = nullptr;
  TRecordingHelp Help;
  std::vector<int> Terminated;  // exit codes the window ended the program with
  std::vector<int> Halted;
  std::unique_ptr<TMainForm> form;
};
