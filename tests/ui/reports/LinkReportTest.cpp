// The link report as a user opens it from the main window: the rule line, a manual 5-point
// hydrograph, a tide and an imported hydrograph's source on the summary page.
#include <QTabWidget>

#include <memory>
#include <string>

#include "MainReportSupport.h"
#include "project/Hydro.h"
#include "project/Uunits.h"
#include "reports/LinkReport.h"
#include "runoff/Link.h"

namespace {

// Each test calls Open first, which loads the links project and opens the report of the link
// named. The tests then search the summary page's text for substrings, so the rest of the page may
// change without failing them.
class LinkReportTest : public MainReportTest {
protected:
  TLinkReportForm& Open(const std::string& number) {
    // Gauge.csv goes along with the project because the report of 3L names it as the source of its
    // import.
    TProject& project = OpenFixture({"reports/Links.pxp", "reports/Gauge.csv"});
    return OpenReport<TLinkReportForm>(project, number);
  }
};

}  // namespace

TEST_F(LinkReportTest, AManualHydrographIsListedValueByValue) {
  TLinkReportForm& report = Open("1L");
  const std::string text = SummaryText(report);
  EXPECT_NE(text.find("Primary outflow = Inflow above 2.00 cfs"), std::string::npos) << text;
  EXPECT_NE(text.find("Gauge record  5 Point manual hydrograph,  To= 0.00 hrs,  dt= 0.17 hrs"),
            std::string::npos)
      << text;
  // The five ordinates are matched as one string, so a missing, reordered or differently rounded
  // value fails.
  EXPECT_NE(text.find("0.00 | 5.00 | 10.00 | 5.00 | 0.00"), std::string::npos) << text;
  // Links have no rating tabs.
  EXPECT_FALSE(report.PageControl->isTabEnabled(report.PageControl->indexOf(report.TabDischChart)));
  EXPECT_GT(Dark(GrabSummary(report, "link-summary.png")), 1000);
}

TEST_F(LinkReportTest, ATideHasItsLowHalfACycleAfterItsHigh) {
  TLinkReportForm& report = Open("2L");
  const std::string text = SummaryText(report);
  EXPECT_NE(text.find("High tide Elevation = 3.00' at 2.00 hrs"), std::string::npos) << text;
  // Half a cycle is 8.00 - 2.00 = 6 hours. The second space before the equals sign makes up for
  // "Low" being a letter shorter than "High", and the match depends on it.
  EXPECT_NE(text.find("Low tide Elevation  = 1.00' at 8.00 hrs"), std::string::npos) << text;
  // A plain link: the rule line alone with its time span.
  EXPECT_NE(text.find("Primary outflow = Inflow, Time Span="), std::string::npos) << text;
}

// The file's own description (its comment), the hydrograph's name, then the file.
TEST_F(LinkReportTest, AFileLinkSaysWhereItWasImportedFrom) {
  TLinkReportForm& report = Open("3L");
  const std::string text = SummaryText(report);
  EXPECT_NE(text.find("Gauge at the culvert inlet Inflow Imported from Gauge.csv"), std::string::npos) << text;
}

TEST_F(LinkReportTest, TheRuleLineNamesEachOptionInOrder) {
  TLinkReportForm& report = Open("2L");
  TLink& link = report.Link();
  link.SetThreshold(1);
  link.SetFlowLimit(9);
  link.SetDischargeMultiplier(0.5);
  link.SetTimeLag(-600);
  // The whole text is compared here, so RuleText must leave out the time span that the summary
  // page puts after the rule. A negative lag keeps the words "delayed by", with the sign left to
  // FormatValue.
  EXPECT_EQ(report.RuleText(), "Primary outflow = Inflow above " +
                                   report.Unit("LinkFlow").FormatValue(1, true) + " below " +
                                   report.Unit("LinkFlow").FormatValue(9, true) + " x " +
                                   report.Unit("DischMult").FormatValue(0.5, false) +
                                   " delayed by " +
                                   report.Unit("TravTime").FormatValue(-600, true));
}

TEST_F(LinkReportTest, OneOrdinateWithoutStepIsAConstantInflow) {
  TLinkReportForm& report = Open("1L");
  THydros tables;
  auto constant = std::make_unique<THydro>("");
  constant->SetValues({3});
  constant->SetT0(3600);
  // The move leaves constant null, so its single value and its start must be set before this.
  tables.Add(std::move(constant));
  report.Link().SetManualHydrographs(tables);
  // The link's new table replaces the five points that 1L came with, and the project is calculated
  // again before the page is read.
  ASSERT_TRUE(report.MyProject->AutoCalculate()) << Messages.Texts();
  const std::string text = SummaryText(report);
  EXPECT_NE(text.find("Constant Inflow= " + report.Unit("LinkFlow").FormatValue(3, true) +
                      " starting at To= " + report.Unit("RealTime").FormatValue(3600, true)),
            std::string::npos)
      << text;
  // The wording for a list of points must be gone, not merely joined by the constant inflow line.
  EXPECT_EQ(text.find("Point manual hydrograph"), std::string::npos) << text;
}
