// The Node Report command of the main window (also what a double click on a described node
// runs): the report windows of the selected nodes, made through the model's report-window
// service, and a failed calculation that stops the command at its node.
#include <QAction>

#include <filesystem>
#include <string>

#include "reports/BaseReport.h"
#include "ui/shell/MainTestSupport.h"

namespace {

class NodeReportCommandTest : public MainFormTest {
protected:
  NodeReportCommandTest() : Previous(SetReportWindowFactory(&CreateReportWindow)) {}
  ~NodeReportCommandTest() override {
    form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetReportWindowFactory(Previous);
  }

  TProject& OpenReportFixture() {
    const std::string file = Folder + "Report.pxp";
    std::filesystem::copy_file(std::string(PLUVEXIS_FIXTURES) + "/reports/Report.pxp", file,
                               std::filesystem::copy_options::overwrite_existing);
    TProject* project = Form().OpenProject(file, true);
    EXPECT_NE(project, nullptr);
    return *project;
  }

  // Selects the nodes of these numbers only; the commands follow the selection.
  void Select(TProject& project, std::initializer_list<const char*> numbers) {
    project.SelectAll(false);
    for (const char* number : numbers) project.FindNode(number)->SetSelected(true);
    Form().UpdateEnabling();
  }

  TReportWindowFactory Previous;
};

}  // namespace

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
