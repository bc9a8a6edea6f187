// What the dialog and input tests share: the shipped units, scripted message answers, recorded
// help and clipboard, and a plain dialog that lends its project to the frames inside it.
#pragma once

#include <QApplication>
#include <QFile>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataFolderScope.h"
#include "platform/MessageDialog.h"
#include "platform/Services.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Settings.h"
#include "forms/Dialog1.h"

class TRecordingHelp : public THelpService {
public:
  void ShowHelpContext(int helpContext) override { Contexts.push_back(helpContext); }
  std::vector<int> Contexts;
};

// Records what the desktop was asked to open instead of opening it.
class TRecordingShell : public TShellService {
public:
  bool ShellOpen(const std::string& target) override {
    Opened.push_back(target);
    return Succeeds;
  }
  std::string Last() const { return Opened.empty() ? std::string() : Opened.back(); }
  std::vector<std::string> Opened;
  bool Succeeds = true;
};

class TRecordingClipboard : public TClipboardService {
public:
  void SetText(const std::string& text) override { Text = text; }
  std::string GetText() override { return Text; }
  std::string Text;
};

// The bytes the project saves to the file.
inline std::string SavedProjectText(TProject& project, const std::string& file) {
  SaveProjectToFile(project, file);
  QFile saved(QString::fromStdString(file));
  EXPECT_TRUE(saved.open(QIODevice::ReadOnly)) << file;
  return saved.readAll().toStdString();
}

// Settings, services and the message hook of one test, put back when it ends. The project has
// the shipped English units.
class ShellTest : public testing::Test {
protected:
  ShellTest() : savedSettings(Settings()), hookScope(messages) {
    Settings().UnitsFile = "English";
    Settings().SkipMesgs.reset();
    Settings().EntryTips = true;
    Settings().FocusField = true;
    PlatformServices().Help = &help;
    PlatformServices().Clipboard = &clipboard;
    project = std::make_unique<TProject>();
  }
  ~ShellTest() override {
    project.reset();
    ResetPlatformServices();
    Settings() = savedSettings;
  }

  // The texts of the message boxes shown so far.
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const TMessageDialogRequest& request : messages.Requests) texts.push_back(request.Text);
    return texts;
  }

  TShippedDataScope data;
  TProgramSettings savedSettings;
  TScriptedMessageDialog messages;
  TMessageDialogHookScope hookScope;
  TRecordingHelp help;
  TRecordingClipboard clipboard;
  std::unique_ptr<TProject> project;
};

// A plain dialog holding frames in a vertical layout.
class THostDialog : public TDialog1Form {
public:
  explicit THostDialog(TProject* project) : TDialog1Form(nullptr, project) {
    Layout = new QVBoxLayout(ClientArea);
  }
  template <class Frame, class... Args>
  Frame* Add(Args&&... args) {
    auto* frame = new Frame(ClientArea, std::forward<Args>(args)...);
    Layout->addWidget(frame);
    return frame;
  }
  QVBoxLayout* Layout;
};
