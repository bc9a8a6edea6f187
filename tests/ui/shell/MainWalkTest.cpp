// Every command of the running main window, run once: the items of its menus and sub-menus, of
// both tool bars and their drop-down buttons, and the window's shortcuts. The example project is
// open from disk, with a second project beside it, and nodes are selected where a command needs
// them. Each dialog a command opens is walked with Tab and Enter, its tables' columns are read
// whole, and it is closed, each file dialog cancelled, the library viewers' buttons are pressed on
// the way, and no command may answer that it is not available yet.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MainTestSupport.h"
#include "reports/CurveReport.h"
#include "ui/DialogOnScreen.h"
#include "ui/EnterKey.h"
#include "ui/GridColumns.h"
#include "ui/ModalCloser.h"
#include "ui/TabWalk.h"

namespace {

namespace fs = std::filesystem;

// What may still say it is not available yet: nothing.
const std::set<std::string> StillNotAvailable = {};

// Commands this walk cannot bring into a state where they act: each needs a project linked to a
// drawing with watershed import settings.
const std::set<std::string> NeverEnabledHere = {
    "Import Control > Import Now!",
    "Project > &Import > Import Watershed",
    "View > View Drawing",
    "View > View Result Layers",
};

// The errors a command may show here, by their start; any other error is a fault.
const std::vector<std::string> ErrorsExpectedHere = {
    "Subcatchment import failed:",  // the example has no sub-area file beside it
    "No printer is installed.",     // tests run without the Qt printer
    "Help page not found:",         // the test's program folder holds no help pages
};

bool ExpectedError(const std::string& text) {
  if (text.find("not available yet") != std::string::npos) return true;
  for (const std::string& start : ErrorsExpectedHere)
    if (text.rfind(start, 0) == 0) return true;
  return false;
}

// A library viewer's buttons, each pressed once (OK would close it first).
void PressViewerButtons(QDialog& dialog) {
  auto* viewer = qobject_cast<TCurveReportForm*>(&dialog);
  if (!viewer) return;
  QPointer<QDialog> guard(&dialog);
  for (QPushButton* button : {viewer->PrintButton, viewer->ExportButton, viewer->EditButton, viewer->HelpButton,
                              viewer->DownloadButton}) {
    if (!guard) return;
    if (button->isVisible() && button->isEnabled()) button->click();
  }
}

// The names of a folder's entries.
std::set<std::string> Listing(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) names.insert(entry.path().filename().string());
  return names;
}

class MainWalkTest : public MainFormTest {
protected:
  MainWalkTest() {
    PlatformServices().Shell = &shell;
    exampleFile = Folder + "Example.pxp";
    otherFile = Folder + "PipeReach.pxp";
  }

  // Each item by where a user finds it, in menu order, then the tool bars' and the window's own.
  std::vector<std::pair<QAction*, std::string>> Items() {
    TMainForm& window = Form();
    std::vector<std::pair<QAction*, std::string>> items;
    std::set<QAction*> seen;
    const auto add = [&](QAction* action, const std::string& name) {
      if (action->isSeparator() || qobject_cast<QWidgetAction*>(action) || !seen.insert(action).second) return;
      items.emplace_back(action, name);
    };
    std::function<void(QMenu*, const std::string&)> walk = [&](QMenu* menu, const std::string& path) {
      for (QAction* action : menu->actions()) {
        const std::string name = path + action->text().section(QLatin1Char('\t'), 0, 0).toStdString();
        if (action->menu())
          walk(action->menu(), name + " > ");
        else
          add(action, name);
      }
    };
    for (QAction* top : window.menuBar()->actions())
      walk(top->menu(), top->text().remove(QLatin1Char('&')).toStdString() + " > ");
    for (QToolBar* bar : {window.ToolBar, window.RightBar})
      for (QAction* action : bar->actions()) add(action, "tool bar: " + action->toolTip().toStdString());
    walk(window.btnImportControl->menu(), "Import Control > ");
    walk(window.btnLibrary->menu(), "Library > ");
    for (QAction* action : window.actions()) add(action, "shortcut: " + action->objectName().toStdString());
    return items;
  }

  // Both projects open as their files were, the one named current with exactly these nodes
  // selected; a project a command closed, deleted nodes of or made read-only is opened afresh.
  void Ready(bool example, std::initializer_list<const char*> selected) {
    TMainForm& window = Form();
    TProject* first = Open(exampleFile);
    TProject* second = Open(otherFile);
    bool intact = first && second && !first->ReadOnly && !second->ReadOnly && second->FindNode("2R");
    for (const char* number : {"1S", "4P", "5R", "6L", "7T"}) intact = intact && first->FindNode(number);
    if (!intact) {
      window.CloseAllProjects(true);
      ASSERT_TRUE(window.OpenProjects.empty());
      fs::copy_file(std::string(PLUVEXIS_DATA) + "/../examples/Example.pxp", exampleFile,
                    fs::copy_options::overwrite_existing);
      fs::copy_file(std::string(PLUVEXIS_FIXTURES) + "/project/diagram/PipeReach.pxp", otherFile,
                    fs::copy_options::overwrite_existing);
      second = window.OpenProject(otherFile, true);
      first = window.OpenProject(exampleFile, true);
      ASSERT_TRUE(first && second) << Messages.Texts();
    }
    TProject* current = example ? first : second;
    window.ActivateProject(current);
    for (TProject* project : {first, second}) project->SelectAll(false);
    for (const char* number : selected) current->FindNode(number)->SetSelected(true);
    window.UpdateEnabling();
  }

  TProject* Open(const std::string& file) {
    for (TProject* project : Form().OpenProjects)
      if (project->ProjectFileName() == file) return project;
    return nullptr;
  }

  TRecordingShell shell;
  std::string exampleFile;
  std::string otherFile;
};

// The states a command is tried in, in turn, until it may act.
struct TState {
  const char* Name;
  bool Example;
  std::initializer_list<const char*> Selected;
  bool FillClipboard;
  bool OpenReports;
};

const TState States[] = {
    {"a pond selected", true, {"4P"}, false, false},
    {"a subcatchment and a pond selected", true, {"1S", "4P"}, false, false},
    {"a pipe reach selected", false, {"2R"}, false, false},
    {"a node on the node clipboard", true, {"4P"}, true, false},
    {"report windows open", true, {"4P"}, false, true},
};

TEST_F(MainWalkTest, EveryCommandActsOrSaysWhyWithoutBeingUnavailable) {
  const fs::path workingFolder = fs::current_path();
  const std::set<std::string> filesBefore = Listing(workingFolder);
  TMainForm& window = Form();
  window.move(0, 0);
  // Every dialog opens whole on the main window's screen, its title whole, the dialog kit's and
  // every other, Tab goes through its fields in the order they stand, and Enter in them answers
  // as OK.
  TModalCloser closer([](QDialog& dialog) {
    ExpectWholeOnScreen(dialog);
    ExpectColumnsShowTheirTexts(dialog);
    // What the command queued before the dialog came up (the main window brought to the front)
    // is done first, so that it cannot take the focus from the dialog while Tab goes round.
    QApplication::processEvents();
    ExpectTabFollowsTheScreen(dialog);
    ExpectEnterAnswersAsOk(dialog);
    PressViewerButtons(dialog);
  });

  std::map<std::string, std::vector<std::string>> unavailable;  // message -> items that showed it
  std::set<std::string> neverEnabled;
  int run = 0;
  for (const auto& [action, name] : Items()) {
    if (action == window.ProjectExit) continue;  // would end the program
    bool ran = false;
    for (const TState& state : States) {
      Ready(state.Example, state.Selected);
      if (HasFatalFailure()) return;
      if (state.FillClipboard) window.ActionNodeCopy->trigger();
      if (state.OpenReports) window.ActionViewReport->trigger();
      window.UpdateEnabling();
      if (!action->isEnabled()) continue;
      const size_t before = Messages.Requests.size();
      action->trigger();
      QApplication::processEvents();
      for (size_t i = before; i < Messages.Requests.size(); ++i) {
        const TMessageDialogRequest& request = Messages.Requests[i];
        if (request.Text.find("not available yet") != std::string::npos) unavailable[request.Text].push_back(name);
        if (request.Kind == mtError && !ExpectedError(request.Text))
          ADD_FAILURE() << name << " (" << state.Name << ") shows: " << request.Text;
      }
      ran = true;
      ++run;
      break;
    }
    if (!ran) neverEnabled.insert(name);
  }
  EXPECT_GT(run, 100);

  std::set<std::string> shown;
  for (const auto& [text, items] : unavailable) {
    shown.insert(text);
    if (!StillNotAvailable.count(text))
      for (const std::string& item : items) ADD_FAILURE() << item << " says: " << text;
  }
  // The list stays true: a line whose command now works goes.
  for (const std::string& text : StillNotAvailable) EXPECT_TRUE(shown.count(text)) << "now available: " << text;
  EXPECT_EQ(neverEnabled, NeverEnabledHere);
  // The viewers were reached, and their buttons pressed, and so was the comparison report.
  for (const char* window :
       {"TChamberReportForm", "TUHReportForm", "TStormReportForm", "TIDFReportForm", "TCompReportForm"})
    EXPECT_NE(std::find(closer.Closed.begin(), closer.Closed.end(), window), closer.Closed.end()) << window;

  window.CloseAllProjects(true);
  EXPECT_EQ(Listing(workingFolder), filesBefore) << "files left in " << workingFolder;
}

// A shortcut two commands share does nothing at all: each key goes to one command.
TEST_F(MainWalkTest, NoTwoCommandsShareAShortcut) {
  std::map<std::string, std::string> owners;
  for (const auto& [action, name] : Items())
    for (const QKeySequence& keys : action->shortcuts()) {
      const std::string text = keys.toString().toStdString();
      const auto [found, added] = owners.emplace(text, name);
      EXPECT_TRUE(added) << text << ": " << found->second << " and " << name;
    }
  EXPECT_GT(owners.size(), 30u);
}

}  // namespace
