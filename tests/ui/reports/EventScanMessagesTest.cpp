// The message window through a report's all-events scan, as a user meets it from the main window:
// a warning of an event other than the user's own stays listed under its event's rainfall note.
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MainReportSupport.h"
#include "project/Mesg.h"
#include "forms/Input2.h"
#include "project/forms/MesgForm.h"
#include "shell/UnitsSet.h"
#include "ui/ModalDriver.h"

namespace {

class EventScanMessagesTest : public MainReportTest {
protected:
  std::vector<std::string> WindowLines() const {
    std::vector<std::string> lines;
    for (int row = 0; row < Window.MesgList->count(); ++row)
      lines.push_back(Window.MesgList->item(row)->text().toStdString());
    return lines;
  }
  static int IndexOf(const std::vector<std::string>& lines, const std::string& part) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(part) != std::string::npos) return static_cast<int>(i);
    return -1;
  }

  TMesgForm Window;  // the program makes its message window beside the main window
};

TEST_F(EventScanMessagesTest, TheWarningThatRaisedTheAlertIsStillListedAfterTheScan) {
  // The 2-year storm fits in the pond; the 100-year storm overtops it.
  TProject& project = OpenFixture({"ui/shell/ScanWarning.pxp"});
  auto& report = OpenReport<TBaseReportForm>(project, "4P");
  ASSERT_EQ(IndexOf(WindowLines(), "Warning"), -1) << "the user's own event warns of nothing";
  report.PageControl->setCurrentWidget(report.TabEventTable);
  Messages.Requests.clear();
  report.CalcEvents->click();

  EXPECT_EQ(project.CurrentEventName(), "2-yr");
  ASSERT_TRUE(Shown("Calculation Warnings Have Occurred!"));
  const std::vector<std::string> lines = WindowLines();
  const int warning = IndexOf(lines, "Storage range exceeded");
  ASSERT_GE(warning, 0) << "the alert said to look here:\n" << testing::PrintToString(lines);
  // The warning follows the rainfall note of the event that raised it, and the user's event,
  // calculated again last, comes after.
  const int stormy = IndexOf(lines, "100-yr Rainfall=");
  ASSERT_GE(stormy, 0);
  EXPECT_LT(stormy, warning);
  int userEvent = -1;
  for (int i = warning; i < static_cast<int>(lines.size()); ++i)
    if (lines[i].find("2-yr Rainfall=") != std::string::npos) userEvent = i;
  EXPECT_GT(userEvent, warning);

  // A new calculation outside a scan starts the list afresh.
  project.Changed(false, true, true);
  ASSERT_TRUE(project.AutoCalculate());
  EXPECT_EQ(IndexOf(WindowLines(), "Warning"), -1);
}

// The message window's quantities follow the report units: a project calculated in metric and
// switched back to English in the units dialog lists its warnings and notes in feet and inches
// at once, without a new calculation.
TEST_F(EventScanMessagesTest, TheListFollowsASwitchOfTheReportUnits) {
  TProject& project = OpenFixture({"ui/shell/ScanWarning.pxp"});
  ASSERT_TRUE(project.SelectEvent("100-yr"));
  project.SetReportUnits("Metric");
  OpenReport<TBaseReportForm>(project, "4P");
  const std::vector<std::string> metric = WindowLines();
  const int warning = IndexOf(metric, "Storage range exceeded by ");
  const int rainfall = IndexOf(metric, "100-yr Rainfall=");
  ASSERT_GE(warning, 0) << testing::PrintToString(metric);
  ASSERT_GE(rainfall, 0) << testing::PrintToString(metric);
  EXPECT_TRUE(metric[warning].ends_with(" m")) << metric[warning];
  EXPECT_NE(metric[rainfall].find(" mm"), std::string::npos) << metric[rainfall];

  WhenModal<TUnitsSetForm>([](TUnitsSetForm& form) {
    form.ReportUnits->SetText("English");
    form.btnOK->click();
  });
  Form().ActionSetUnits->trigger();
  ASSERT_EQ(project.ReportUnitsName(), "English");
  const std::vector<std::string> english = WindowLines();
  ASSERT_EQ(english.size(), metric.size()) << testing::PrintToString(english);
  EXPECT_TRUE(english[warning].starts_with(metric[warning].substr(0, metric[warning].find(" by ") + 4)));
  EXPECT_TRUE(english[warning].ends_with("'")) << english[warning];
  // 182.9 mm and 1.015 m before, by the report units' own factors.
  EXPECT_NE(english[rainfall].find("Rainfall=7.20\""), std::string::npos) << english[rainfall];
  EXPECT_NE(english[warning].find(" by 3.33'"), std::string::npos) << english[warning];
  EXPECT_TRUE(project.FindNode("4P")->Calculated) << "kept, not calculated again";
}

// A node's own messages follow the report units as the window's do: its report, Show All and the
// saved file read a warning made in metric in feet once the project is switched back to English.
TEST_F(EventScanMessagesTest, ANodesMessagesFollowASwitchOfTheReportUnits) {
  TProject& project = OpenFixture({"ui/shell/ScanWarning.pxp"});
  ASSERT_TRUE(project.SelectEvent("100-yr"));
  project.SetReportUnits("Metric");
  auto& report = OpenReport<TBaseReportForm>(project, "4P");
  // The warning's line of the report as drawn.
  const auto reportLine = [&report] {
    const std::string text = SummaryText(report);
    const std::size_t at = text.find("Storage range exceeded by ");
    return at == std::string::npos ? text : text.substr(at, text.find('\n', at) - at);
  };
  const std::string metric = reportLine();
  ASSERT_TRUE(metric.starts_with("Storage range exceeded by ")) << metric;
  EXPECT_TRUE(metric.ends_with(" m")) << metric;

  WhenModal<TUnitsSetForm>([](TUnitsSetForm& form) {
    form.ReportUnits->SetText("English");
    form.btnOK->click();
  });
  Form().ActionSetUnits->trigger();
  ASSERT_EQ(project.ReportUnitsName(), "English");
  ASSERT_TRUE(project.FindNode("4P")->Calculated) << "kept, not calculated again";
  // 1.015 m by the report units' own factor, as the window shows it.
  EXPECT_EQ(reportLine(), "Storage range exceeded by 3.33'");

  Window.btnShowAll->click();
  const std::vector<std::string> all = WindowLines();
  const int warning = IndexOf(all, "Storage range exceeded by ");
  ASSERT_GE(warning, 0) << testing::PrintToString(all);
  EXPECT_TRUE(all[warning].ends_with(" by 3.33'")) << all[warning];

  ASSERT_TRUE(Form().SaveProjectAs(&project, Folder + "Saved.pxp"));
  std::ifstream saved(Folder + "Saved.pxp", std::ios::binary);
  std::stringstream file;
  file << saved.rdbuf();
  EXPECT_NE(file.str().find("Message=[93] Warning: Storage range exceeded by 3.33'"),
            std::string::npos)
      << file.str();
}

}  // namespace
