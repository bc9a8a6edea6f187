// The message window through a report's all-events scan, as a user meets it from the main window:
// a warning of an event other than the user's own stays listed under its event's rainfall note.
#include <QListWidget>
#include <QToolButton>

#include <string>
#include <vector>

#include "MainReportSupport.h"
#include "project/Mesg.h"
#include "project/forms/MesgForm.h"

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

}  // namespace
