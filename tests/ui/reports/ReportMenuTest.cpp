// The report window's pop-up menu as a user meets it on a project from disk: Full Scale (asked as
// a flow, refused when it does not read, kept in the project file) and Window Size (the size the
// next report of that kind, or of every kind, opens at).
#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QMenu>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "project/Project.h"
#include "project/Settings.h"
#include "reports/BaseReport.h"
#include "reports/Chart.h"
#include "ui/ModalDriver.h"
#include "ui/reports/MainReportSupport.h"
#include "ui/reports/ReportTestSupport.h"

namespace {

class ReportMenuTest : public MainReportTest {
protected:
  ReportMenuTest() : SavedSettings(Settings()) {}
  ~ReportMenuTest() override { Settings() = SavedSettings; }

  // The node's report as Node Report opens it, at the size it chose itself.
  TBaseReportForm& OpenAsItOpens(TProject& project, const char* number) {
    project.SelectAll(false);
    project.FindNode(number)->SetSelected(true);
    Form().UpdateEnabling();
    Form().ActionViewReport->trigger();
    QApplication::processEvents();
    auto* report = dynamic_cast<TBaseReportForm*>(project.FindNode(number)->ReportWindows.back());
    EXPECT_NE(report, nullptr);
    return *report;
  }

  static std::string FileText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  const TProgramSettings SavedSettings;
};

TEST_F(ReportMenuTest, SetFullScaleTakesAFlowRefusesTextAndIsSavedWithTheNode) {
  TProject& project = OpenFixture({"reports/Report.pxp"});
  TBaseReportForm& report = OpenReport<TBaseReportForm>(project, "2P");
  TNode& pond = *project.FindNode("2P");
  const double automatic = report.HydroChart->LeftAxis.Maximum;
  ASSERT_LT(automatic, 250);
  Messages.Requests.clear();

  std::string asked, offeredAgain;
  WhenModal<QInputDialog>([&](QInputDialog& dialog) {
    asked = dialog.labelText().toStdString();
    dialog.setTextValue("2x5");
    dialog.accept();
    WhenModal<QInputDialog>([&](QInputDialog& again) {
      offeredAgain = again.textValue().toStdString();
      again.setTextValue("250");
      again.accept();
    });
  });
  QAction* setThisNode = FindAction(report.ReportPopup, "This Node...");
  ASSERT_NE(setThisNode, nullptr);
  setThisNode->trigger();
  EXPECT_EQ(asked, "Enter full scale flow (cfs):");
  ASSERT_EQ(Messages.Requests.size(), 1u) << "the text that does not read is refused";
  EXPECT_EQ(Messages.Requests[0].Kind, mtError) << Messages.Requests[0].Text;
  EXPECT_EQ(offeredAgain, "2x5") << "and offered again to mend";
  EXPECT_DOUBLE_EQ(pond.FlowScale, 250);
  QApplication::processEvents();
  EXPECT_NEAR(report.HydroChart->LeftAxis.Maximum, 250, 1) << "the graph reaches the full scale";

  // Saved with the node and read back.
  ASSERT_TRUE(project.Save(true));
  EXPECT_NE(FileText(Folder + "Report.pxp").find("FlowScale=250"), std::string::npos);

  report.SetFullScaleAll->trigger();
  EXPECT_NEAR(project.FindNode("3P")->FlowScale, 250, 0.01) << "every node like this one";
  report.ResetFullScaleAll->trigger();
  EXPECT_EQ(pond.FlowScale, 0);
  EXPECT_EQ(project.FindNode("3P")->FlowScale, 0);
  QApplication::processEvents();
  EXPECT_NEAR(report.HydroChart->LeftAxis.Maximum, automatic, 1e-9) << "back to its own scale";
}

TEST_F(ReportMenuTest, SavedWindowSizesOpenTheNextReportsOfThatKindOrEveryKind) {
  TProject& project = OpenFixture({"reports/Report.pxp"});
  TBaseReportForm& first = OpenAsItOpens(project, "2P");
  const QSize natural = first.size();
  const QSize chosen(natural.width() + 70, natural.height() + 50);
  first.resize(chosen);
  first.SaveWinSize->trigger();  // for all ponds
  first.close();
  QApplication::processEvents();

  EXPECT_EQ(OpenAsItOpens(project, "3P").size(), chosen) << "another pond";
  EXPECT_EQ(OpenAsItOpens(project, "1S").size(), natural) << "a subcatchment keeps its own";

  TBaseReportForm& pond = *dynamic_cast<TBaseReportForm*>(project.FindNode("3P")->ReportWindows.back());
  pond.SaveAllWinSize->trigger();
  project.CloseReports();
  QApplication::processEvents();
  EXPECT_EQ(OpenAsItOpens(project, "1S").size(), chosen) << "every kind now";

  TBaseReportForm& subcat = *dynamic_cast<TBaseReportForm*>(project.FindNode("1S")->ReportWindows.back());
  subcat.ForgetWinSize->trigger();  // subcatchments only
  project.CloseReports();
  QApplication::processEvents();
  EXPECT_EQ(OpenAsItOpens(project, "1S").size(), natural);
  EXPECT_EQ(OpenAsItOpens(project, "2P").size(), chosen);
  dynamic_cast<TBaseReportForm*>(project.FindNode("2P")->ReportWindows.back())->ForgetAllWinSize->trigger();
  project.CloseReports();
  QApplication::processEvents();
  EXPECT_EQ(OpenAsItOpens(project, "3P").size(), natural);
}

}  // namespace
