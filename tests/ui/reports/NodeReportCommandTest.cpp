// The Node Report command of the main window (also what a double click on a described node
// runs): the report windows of the selected nodes, made through the model's report-window
// service, and a failed calculation that stops the command at its node.
#include <QAction>
#include <QImage>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>

#include <filesystem>
#include <string>

#include "reports/BaseReport.h"
#include "ui/shell/MainTestSupport.h"

namespace {

class NodeReportCommandTest : public MainFormTest {
protected:
  // The report windows come from the factory the main window installs.
  ~NodeReportCommandTest() override {
    form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Selects the nodes of these numbers only; the commands follow the selection.
  void Select(TProject& project, std::initializer_list<const char*> numbers) {
    project.SelectAll(false);
    for (const char* number : numbers) project.FindNode(number)->SetSelected(true);
    Form().UpdateEnabling();
  }
};

// The ink in a picture of a table: rows crossed by a long dark run (the rule under the headings)
// and rows with any dark pixel (the texts and figures).
struct TInk {
  int RuledRows = 0;
  int InkedRows = 0;
};

TInk InkOf(const QImage& picture) {
  constexpr int RuleLength = 60;  // pixels; longer than any character a text may hold
  TInk ink;
  for (int y = 0; y < picture.height(); ++y) {
    int run = 0, longest = 0;
    bool inked = false;
    for (int x = 0; x < picture.width(); ++x) {
      const bool dark = qGray(picture.pixel(x, y)) < 128;
      run = dark ? run + 1 : 0;
      longest = std::max(longest, run);
      inked = inked || dark;
    }
    if (longest >= RuleLength) ++ink.RuledRows;
    if (inked) ++ink.InkedRows;
  }
  return ink;
}

}  // namespace

TEST_F(NodeReportCommandTest, TablesShowInTheReportWindow) {
  TProject& project = OpenReportFixture();
  Select(project, {"2P"});
  Form().ActionViewReport->trigger();
  ASSERT_EQ(project.FindNode("2P")->ReportCount(), 1);
  auto* report = dynamic_cast<TBaseReportForm*>(project.FindNode("2P")->ReportWindows.front());
  ASSERT_NE(report, nullptr);
  report->ShowTable->click();
  const struct {
    const char* name;
    QWidget* tab;
    QScrollArea* box;
  } cases[] = {{"hydrograph table", report->TabHydroTable, report->HydroScrollBox},
               {"event table", report->TabEventTable, report->EventScrollBox}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    report->PageControl->setCurrentWidget(c.tab);
    ASSERT_EQ(report->PageControl->currentWidget(), c.tab);
    QApplication::processEvents();
    const QImage window = report->grab().toImage();
    const QWidget* view = c.box->viewport();
    const TInk ink = InkOf(window.copy(QRect(view->mapTo(report, QPoint(0, 0)), view->size())));
    EXPECT_GE(ink.RuledRows, 1) << "the rule under the headings";
    EXPECT_GE(ink.InkedRows, 20) << "headings and rows of figures";
  }
}

TEST_F(NodeReportCommandTest, EachSelectedNodeGetsItsReportOnce) {
  TProject& project = OpenReportFixture();
  TMainForm& window = Form();
  window.SetAutoCalc(false);
  Select(project, {"1S", "2P"});
  window.ActionViewReport->trigger();
  EXPECT_TRUE(window.AutoCalc());
  EXPECT_EQ(project.FindNode("1S")->ReportCount(), 1);
  EXPECT_EQ(project.FindNode("2P")->ReportCount(), 1);
  EXPECT_EQ(project.FindNode("3P")->ReportCount(), 0);
  // Asked again, the windows come to the front instead of doubling.
  window.ActionViewReport->trigger();
  EXPECT_EQ(project.FindNode("2P")->ReportCount(), 1);
  EXPECT_FALSE(Shown("not available"));
  window.ViewCloseExecute();
  EXPECT_EQ(project.ReportWindowCount(), 0);
}

TEST_F(NodeReportCommandTest, AFailedCalculationStopsAtItsNode) {
  TProject& project = OpenReportFixture();
  project.CurrentEvent().StormType = "No such storm";
  project.Changed(false, true, true);
  Select(project, {"1S", "3P"});
  Form().ActionViewReport->trigger();
  EXPECT_FALSE(Messages.Requests.empty());
  // The subcatchment cannot be calculated; the pond after it, which could, is not reported.
  EXPECT_EQ(project.ReportWindowCount(), 0);
}
