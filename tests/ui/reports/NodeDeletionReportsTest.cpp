// Report windows that list nodes, open while nodes go: the example project from disk in the main
// window, the project report, a node's report or the comparison report open, and a node deleted,
// a paste undone, a deletion undone or redone through the Node menu. The window then lists the
// nodes that remain.
#include <QAction>
#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "project/Table.h"
#include "reports/CompReport.h"
#include "reports/NodeReport.h"
#include "reports/ProjReport.h"
#include "ui/ModalDriver.h"
#include "ui/reports/MainReportSupport.h"

namespace {

enum class TWindow { Project, Node, Compare };
enum class TAction { Delete, PasteThenUndo, DeleteThenUndo, DeleteUndoRedo };

class NodeDeletionReportsTest : public MainReportTest {
protected:
  static void Select(TProject& project, const std::string& numbers) {
    project.SelectAll(false);
    std::istringstream words(numbers);
    for (std::string number; words >> number;) project.FindNode(number)->SetSelected(true);
  }

  // The command as the menu runs it, its enabling brought up to date first.
  void Run(QAction* action) {
    Form().UpdateEnabling();
    action->trigger();
    QApplication::processEvents();
  }

  void Act(TProject& project, TAction action, const std::string& number) {
    const int count = project.Nodes.Count();
    Select(project, number);
    if (action == TAction::PasteThenUndo) {
      Run(Form().ActionNodeCopy);
      Run(Form().ActionNodePaste);  // the copy stays selected: Undo Now takes it away
      EXPECT_EQ(project.Nodes.Count(), count + 1);
      Run(Form().ActionNodeUndoNow);
      EXPECT_EQ(project.Nodes.Count(), count);
      return;
    }
    Messages.Answer(mrYes);
    Run(Form().ActionNodeDelete);
    EXPECT_EQ(project.FindNode(number), nullptr);
    if (action == TAction::Delete) return;
    Run(Form().ActionNodeUndoNow);
    EXPECT_NE(project.FindNode(number), nullptr);
    if (action == TAction::DeleteThenUndo) return;
    Run(Form().ActionNodeRedoNow);
    EXPECT_EQ(project.FindNode(number), nullptr);
  }

  // The window as the case leaves it, kept under the case's name.
  static void Keep(QWidget& window, const std::string& name) {
    QApplication::processEvents();
    KeepPicture(window, QString::fromStdString(std::regex_replace(name, std::regex("\\W+"), "-") + ".png"));
  }

  // The first group of every match (the whole match without a group), sorted, joined by blanks.
  static std::string Matches(const std::string& text, const char* pattern) {
    std::vector<std::string> found;
    const std::regex regex(pattern);
    for (std::sregex_iterator match(text.begin(), text.end(), regex), end; match != end; ++match)
      found.push_back(match->size() > 1 ? (*match)[1].str() : match->str());
    std::sort(found.begin(), found.end());
    std::string joined;
    for (const std::string& item : found) joined += (joined.empty() ? "" : " ") + item;
    return joined;
  }

  // The nodes whose results the node listing shows, by the label of each (its words drawn apart).
  static std::string Listed(TProjReportForm& report) {
    return Matches(SummaryText(report), "(?:Subcatchment|Reach|Pond|Link)[ |]+(\\w+):");
  }
  // The nodes whose outflows the hydrograph table shows as the node's inflows.
  static std::string Listed(TNodeReportForm& report) {
    std::string titles;
    for (const auto& column : report.HydroTable->Columns) titles += column->Title + "\n";
    return Matches(titles, "(\\w+)-Inflow\n");
  }
  static std::string Listed(const TCompReportForm& report) {
    std::string numbers;
    for (const TNodeCompData& data : report.Compared()) numbers += data.Node->Number + " ";
    return Matches(numbers, "\\S+");
  }
};

TEST_F(NodeDeletionReportsTest, ReportWindowsListTheNodesThatRemain) {
  // The example: 1S and 2S drain to pond 4P, which with 3S drains to reach 5R, then to link 6L;
  // 7T is a text node.
  const std::map<std::string, std::string> inflows = {
      {"2S", ""}, {"4P", "1S 2S"}, {"5R", "3S 4P"}, {"6L", "5R"}};
  struct Case {
    const char* name;
    TWindow window;
    const char* subject;  // the node of a node report; the compared nodes
    TAction action;
    const char* node;
    const char* listed;  // afterwards; "closed" when the window went with its node
  };
  using enum TWindow;
  using enum TAction;
  const Case cases[] = {
      {"project report, subcatchment deleted", Project, "", Delete, "2S", "1S 3S 4P 5R 6L"},
      {"project report, reach deleted", Project, "", Delete, "5R", "1S 2S 3S 4P 6L"},
      {"project report, pond deleted", Project, "", Delete, "4P", "1S 2S 3S 5R 6L"},
      {"project report, link deleted", Project, "", Delete, "6L", "1S 2S 3S 4P 5R"},
      {"project report, text deleted", Project, "", Delete, "7T", "1S 2S 3S 4P 5R 6L"},
      {"project report, paste undone", Project, "", PasteThenUndo, "3S", "1S 2S 3S 4P 5R 6L"},
      {"project report, deletion undone", Project, "", DeleteThenUndo, "1S", "1S 2S 3S 4P 5R 6L"},
      {"project report, deletion redone", Project, "", DeleteUndoRedo, "5R", "1S 2S 3S 4P 6L"},
      {"pond report, inflowing subcatchment deleted", Node, "4P", Delete, "2S", "1S"},
      {"pond report, paste of an inflow undone", Node, "4P", PasteThenUndo, "1S", "1S 2S"},
      {"pond report, deletion of an inflow undone", Node, "4P", DeleteThenUndo, "2S", "1S 2S"},
      {"reach report, inflowing pond deleted", Node, "5R", Delete, "4P", "3S"},
      {"link report, inflowing reach redone away", Node, "6L", DeleteUndoRedo, "5R", ""},
      {"subcatchment report, its own node deleted", Node, "2S", Delete, "2S", "closed"},
      {"comparison, compared pond deleted", Compare, "1S 4P 5R", Delete, "4P", "1S 5R"},
      {"comparison, compared reach's paste undone", Compare, "1S 4P 5R", PasteThenUndo, "5R", "1S 4P 5R"},
      {"comparison, compared subcatchment's deletion undone", Compare, "1S 4P 5R", DeleteThenUndo, "1S", "4P 5R"},
      {"comparison, link downstream deleted", Compare, "1S 4P 5R", Delete, "6L", "1S 4P 5R"},
      {"comparison, subcatchment upstream deleted", Compare, "1S 4P 5R", Delete, "2S", "1S 4P 5R"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TProject& project = OpenExample();
    switch (c.window) {
      case TWindow::Project: {
        Run(Form().ActionViewProject);
        ASSERT_EQ(project.ReportWindows.size(), 1u) << Messages.Texts();
        auto* report = dynamic_cast<TProjReportForm*>(project.ReportWindows.back());
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(Listed(*report), "1S 2S 3S 4P 5R 6L");
        Act(project, c.action, c.node);
        EXPECT_EQ(Listed(*report), c.listed);
        Keep(*report, c.name);
        break;
      }
      case TWindow::Node: {
        QPointer<TNodeReportForm> report = &OpenReport<TNodeReportForm>(project, c.subject);
        EXPECT_EQ(Listed(*report), inflows.at(c.subject));
        Act(project, c.action, c.node);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (std::string(c.listed) == "closed") {
          EXPECT_TRUE(report.isNull());
        } else {
          ASSERT_FALSE(report.isNull());
          EXPECT_EQ(Listed(*report), c.listed);
          Keep(*report, c.name);
        }
        break;
      }
      case TWindow::Compare: {
        Select(project, c.subject);
        bool shown = false;
        WhenModal<TCompReportForm>([&](TCompReportForm& report) {
          shown = true;
          EXPECT_EQ(Listed(report), c.subject);
          Act(project, c.action, c.node);
          EXPECT_EQ(Listed(report), c.listed);
          Keep(report, c.name);
          report.reject();
        });
        Run(Form().ActionViewCompare);
        EXPECT_TRUE(shown) << Messages.Texts();
        break;
      }
    }
    EXPECT_FALSE(Shown("Node not found")) << Messages.Texts();
  }
}

}  // namespace
