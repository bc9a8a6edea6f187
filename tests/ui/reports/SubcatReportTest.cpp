// The subcatchment report as a user opens it from the main window: the rainfall and runoff depth
// columns against the curve-number equation (NRCS TR-55 eq. 2-3), the sub-area table with its
// weighted curve number, and the time-of-concentration table against TR-55 example 3-1.
#include <algorithm>
#include <cmath>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "MainReportSupport.h"
#include "forms/Input1.h"
#include "forms/Input2.h"
#include "forms/InputUtils.h"
#include "platform/TestFiles.h"
#include "shell/CalcSet.h"
#include "ui/ModalDriver.h"
#include "project/Hydro.h"
#include "project/Table.h"
#include "project/Uunits.h"
#include "reports/SubcatReport.h"
#include "platform/RecordingCanvas.h"
#include "reports/OutSum.h"
#include "runoff/Subcat.h"
#include "runoff/Tc.h"

namespace {

class SubcatReportTest : public MainReportTest {
protected:
  TSubcatReportForm& Open(const std::string& number, const char* fixture = "reports/Subcats.pxp") {
    // The Rational fixture takes its rainfall from the IDF file beside it.
    TProject& project = OpenFixture({fixture, "reports/Town.pxi"});
    return OpenReport<TSubcatReportForm>(project, number);
  }
};

// TR-55 eq. 2-3 with Ia = 0.2 S (eq. 2-4), S from eq. 2-2; inches.
double RunoffInches(double cn, double p) {
  const double s = 1000 / cn - 10;
  return p > 0.2 * s ? (p - 0.2 * s) * (p - 0.2 * s) / (p + 0.8 * s) : 0;
}

std::string LineWith(const std::string& text, const std::string& part) {
  const std::size_t at = text.find(part);
  if (at == std::string::npos) return {};
  const std::size_t start = text.rfind('\n', at);
  const std::size_t end = text.find('\n', at);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end == std::string::npos ? std::string::npos : end - start - 1);
}

}  // namespace

TEST_F(SubcatReportTest, TheDepthColumnsFollowTheCurveNumberEquation) {
  TSubcatReportForm& report = Open("1S");
  // 2 ac of CN 98 and 1 ac of CN 61: (2 x 98 + 61) / 3 = 85.67, rounded to 86.
  const THydro* precip = report.Depths("Precip.");
  const THydro* excess = report.Depths("Excess");
  ASSERT_NE(precip, nullptr);
  ASSERT_NE(excess, nullptr);
  ASSERT_GT(precip->Count(), 0);
  const THydro& primary = report.Node->GetOutflow(1);
  EXPECT_EQ(precip->Count(), primary.Count());
  EXPECT_EQ(report.Depths("Perv.Excess")->Count(), 0);
  // The last ordinate at 24 h: the whole 4.8 in of the storm.
  const double feet = 1.0 / 12;
  const double p = precip->GetValue(precip->Count() - 1);
  EXPECT_NEAR(p, 0.4, 1e-6);
  EXPECT_NEAR(excess->GetValue(excess->Count() - 1), RunoffInches(86, p / feet) * feet, 1e-9);
  // Hand value of TR-55 table 2-1 for 4.8 in on CN 86: about 3.28 in.
  EXPECT_NEAR(excess->GetValue(excess->Count() - 1) / feet, 3.28, 0.01);
  // In front of the hydrograph table, shown.
  ASSERT_GE(report.HydroTable->Columns.size(), 2u);
  EXPECT_EQ(report.HydroTable->Columns[0]->Title, "Precip.");
  EXPECT_EQ(report.HydroTable->Columns[1]->Title, "Excess");
  EXPECT_TRUE(report.HydroTable->Columns[1]->Visible);
  // The chart notes: the rainfall, then the runoff area, volume and depth.
  const TStringList& notes = report.ChartNotes;
  const auto noted = [&](const std::string& note) {
    return std::find(notes.begin(), notes.end(), note) != notes.end();
  };
  EXPECT_TRUE(noted("Runoff Area=" + report.Node->AreaUnit().FormatValue(130680, true)));
  EXPECT_TRUE(noted("Runoff Depth" + primary.CompletenessMark() +
                    report.Unit("RainDepth").FormatValue(primary.GetDepth(), true)));
  EXPECT_EQ(notes.front().rfind("Type II 24-hr", 0), 0u) << notes.front();
  report.ShowTable->click();
  EXPECT_GT(Dark(GrabTab(report, report.TabHydroTable, report.HydroTableBox, "subcat-table.png")),
            2000);

  const std::string text = SummaryText(report);
  const std::string weighted = LineWith(text, "Weighted Average");
  EXPECT_NE(weighted.find(" | 86 | "), std::string::npos) << text;
  // The sub-area typed in by hand (no ground-cover index) is marked.
  EXPECT_NE(LineWith(text, ">75% Grass cover").find("*"), std::string::npos) << text;
  EXPECT_EQ(LineWith(text, "Paved parking").find("*"), std::string::npos) << text;
  EXPECT_NE(text.find("Runoff by SCS TR-20 method"), std::string::npos) << text;
}

TEST_F(SubcatReportTest, TheTcTableFollowsTr55Example31) {
  TSubcatReportForm& report = Open("1S");
  TSubcat& subcat = report.Subcat();
  ASSERT_EQ(subcat.TcCount(), 3);
  // Sheet flow, TR-55 eq. 3-3: 0.007 (nL)^0.8 / (P2^0.5 s^0.4) hours, n 0.24, 100 ft, 3.6 in,
  // s 0.01 (the example's 0.30 hr); shallow flow 1400 ft at 16.1345 sqrt(0.01) ft/s (0.24 hr);
  // channel flow 7300 ft at Manning's velocity with r = 27 / 28.2 (0.99 hr).
  const double sheet = 0.007 * std::pow(0.24 * 100, 0.8) / (std::sqrt(3.6) * std::pow(0.01, 0.4));
  const double shallow = 1400 / (16.1345 * 0.1) / 3600;
  const double channel =
      7300 / (1.486 / 0.05 * std::pow(27 / 28.2, 2.0 / 3) * std::sqrt(0.005)) / 3600;
  const double hours[] = {sheet, shallow, channel};
  EXPECT_NEAR(sheet, 0.30, 0.005);
  EXPECT_NEAR(channel, 0.99, 0.005);
  const std::string text = SummaryText(report);
  const TUnit& tc = report.Unit("Tc");
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const double seconds = subcat.GetTc(i).TravelTime();
    EXPECT_NEAR(seconds / 3600, hours[i], hours[i] * 0.003);
    const std::string method = TcMethodToLongStr(subcat.GetTc(i).Method);
    const std::string row = LineWith(text, method + ", ");
    EXPECT_NE(row.find(tc.FormatValue(seconds, false) + " | "), std::string::npos) << text;
  }
  EXPECT_NE(text.find("Grass: Dense   n= 0.2400   P2= 3.60\""), std::string::npos) << text;
  EXPECT_NE(text.find("Unpaved   Kv= "), std::string::npos) << text;
  EXPECT_NE(text.find("Area= 27.00 sf  Perim= 28.20'  r= 0.96'"), std::string::npos) << text;
  EXPECT_NE(text.find("n= 0.0500  Weedy channel"), std::string::npos) << text;
  // Three segments: a total row with their sum.
  const std::string total = LineWith(text, "Total");
  EXPECT_NE(total.find(tc.FormatValue(subcat.ComputeTc().Sum, false)), std::string::npos) << text;
  EXPECT_NE(total.find(report.Unit("SubcatLen").FormatValue(8800, false)), std::string::npos)
      << text;
  EXPECT_GT(Dark(GrabSummary(report, "subcat-summary.png")), 2000);
}

// A sheet-flow segment's detail line longer than what is left of the page goes on over the next
// line from its column, as on paper, so its n and P2 read whole rather than cut at the page's edge
// (on screen the box, as wide as the page, cuts what passes it).
TEST_F(SubcatReportTest, ALongSurfaceKeepsItsNAndP2Whole) {
  TSubcatReportForm& report = Open("1S");
  auto& sheet = static_cast<TTcSheet&>(report.Subcat().GetTc(0));
  sheet.Surface = "Smooth surfaces (concrete, asphalt, gravel, or bare soil)";
  TRecordingCanvas probe;
  SetReportPageFont(probe, false);
  const int pageWidth = probe.TextWidth(std::string(82, 'X'));
  TRecordingCanvas canvas(10 + pageWidth, 3000, 96);  // a picture as wide as the page shown
  const std::string text = SummaryText(report, canvas);
  for (const TCanvasRecord& piece : canvas.RecordsOf("TextOut"))
    EXPECT_LE(piece.TextBox().Right, 5 + pageWidth) << piece.Text;
  const std::string n = "n= " + report.Unit("n").FormatValue(sheet.n, false);
  const std::string p2 = "P2= " + report.Unit("RainDepth").FormatValue(sheet.GetP2(), true);
  EXPECT_NE(text.find("bare soil)"), std::string::npos) << text;
  EXPECT_NE(text.find(n), std::string::npos) << text;
  EXPECT_NE(text.find(p2), std::string::npos) << text;
  EXPECT_NE(n, "n= ");
  EXPECT_GT(Dark(GrabSummary(report, "subcat-summary-long-surface.png")), 2000);
}

TEST_F(SubcatReportTest, OneAreaAndOneSegmentHaveNoTotalRows) {
  TProject& project = OpenFixture({"reports/Subcats.pxp"});
  auto& report = OpenReport<TSubcatReportForm>(project, "2S");
  const std::string text = SummaryText(report);
  EXPECT_NE(text.find("Lawn, HSG C"), std::string::npos) << text;
  EXPECT_EQ(text.find("Weighted Average"), std::string::npos) << text;
  EXPECT_EQ(text.find("Total"), std::string::npos) << text;
}

TEST_F(SubcatReportTest, TheRationalMethodShowsCWithoutDepthColumns) {
  TSubcatReportForm& report = Open("1S", "reports/Rational.pxp");
  EXPECT_EQ(report.Depths("Precip.")->Count(), 0);
  EXPECT_NE(report.HydroTable->Columns.front()->Title, "Precip.");
  const std::string text = SummaryText(report);
  EXPECT_NE(text.find("Area (sf) | C"), std::string::npos) << text;
  EXPECT_EQ(text.find(" | CN"), std::string::npos) << text;
  EXPECT_EQ(LineWith(text, "Roof and pavement").find("*"), std::string::npos) << text;
}

// The lot's Rational trapezoid peaks where the rain stops, 10 min, between two ordinates of a
// new Rational project's 36 s step: the summary gives the table's highest flow and its time, not
// the vertex of a parabola through the ordinates about it.
TEST_F(SubcatReportTest, TheRationalSummaryGivesTheTablesPeak) {
  TSubcatReportForm& report = Open("1S", "reports/Rational.pxp");
  TProject& project = *report.MyProject;
  project.TimeInc = 36;
  project.Changed(false, true, true);
  ASSERT_TRUE(project.AutoCalculate()) << Messages.Texts();
  QApplication::processEvents();
  const THydro& runoff = report.Node->GetOutflow(1);
  const TDynamicRealArray ordinates = runoff.Values();
  ASSERT_FALSE(ordinates.empty());
  const double tableMax = *std::max_element(ordinates.begin(), ordinates.end());
  const std::string text = SummaryText(report);
  const std::string line = LineWith(text, "Runoff | =");
  EXPECT_NE(line.find(" | " + report.Unit("Flow1").FormatValue(tableMax, true) + " | "),
            std::string::npos)
      << text;
  const auto top = std::find(ordinates.begin(), ordinates.end(), tableMax) - ordinates.begin();
  EXPECT_NE(line.find(report.Unit("RealTime").FormatValue(runoff.TimeAt(static_cast<int32_t>(top)), true)),
            std::string::npos)
      << text;
}

// Settings > Calculation > Rainfall of a Rational project, Automatic ticked beside the frequency
// factor: the factor's field shows, greyed, the factor the IDF file's Cf= line gives the chosen
// event (1 for an event the file gives none), as the file reads when the dialog opens, and the
// subcatchment report prints the factor the run took (Cf=) and the C it made (0.9 x 1.25, at most
// 1).
TEST_F(SubcatReportTest, TheAutomaticFrequencyFactorIsTheIdfFilesShownGreyedAndPrinted) {
  TProject& project = OpenFixture({"reports/Rational.pxp", "reports/Town.pxi"});
  const auto writeCurves = [this](const char* factor) {
    WriteTestFile(Folder + "Ontario.pxi", std::string("Comment= Ontario test curves\r\nDuration= 5 60\r\n"
                                                      "Event= 10-yr\r\nInten= 4 1.5\r\n"
                                                      "Event= 100-yr\r\nCf= ") +
                                              factor + "\r\nInten= 6 2.5\r\n");
  };
  writeCurves("1.25");
  const auto choose = [](TInput2Frame* choice, const char* text) {
    const int index = choice->Field->findText(QString::fromLatin1(text));
    ASSERT_GE(index, 0) << text;
    choice->SetIndex(index);
    emit choice->Field->activated(index);
  };
  // The factor as the field shows it: its text, and whether it reads greyed (neither typed into
  // nor blanked).
  const auto shown = [](TCalcSetForm& dialog) {
    QLineEdit* field = dialog.FreqFactor->Field;
    const QPalette& colours = field->palette();
    const bool greyed = !field->isEnabled() && !FieldIsBlanked(field) &&
                        colours.color(QPalette::Disabled, QPalette::Text) != colours.color(QPalette::Disabled, QPalette::Base);
    return std::pair{dialog.FreqFactor->GetText(), greyed};
  };
  using Shown = std::pair<std::string, bool>;
  bool opened = false;
  WhenModal<TCalcSetForm>([&](TCalcSetForm& dialog) {
    opened = true;
    dialog.SetActiveTab(dialog.RatRain);
    choose(dialog.IDFfile, "Ontario");
    choose(dialog.IDFevent, "100-yr");
    EXPECT_EQ(shown(dialog), (Shown{"1.00", false})) << "typed, not automatic";
    dialog.AutoFreqFactor->click();
    EXPECT_EQ(shown(dialog), (Shown{"1.25", true}));
    choose(dialog.IDFevent, "10-yr");
    EXPECT_EQ(shown(dialog), (Shown{"1.00", true})) << "no Cf= line";
    choose(dialog.IDFevent, "100-yr");
    KeepPicture(dialog, "rational-automatic-frequency-factor.png");
    dialog.btnOK->click();
  });
  Form().ActionSetCalc->trigger();
  ASSERT_TRUE(opened);
  EXPECT_TRUE(project.RatFreqLookup);

  TSubcatReportForm& report = OpenReport<TSubcatReportForm>(project, "1S");
  const std::string text = SummaryText(report);
  EXPECT_NE(text.find("Ontario 100-yr"), std::string::npos) << text;
  EXPECT_NE(text.find("Cf=1.25"), std::string::npos) << text;
  EXPECT_NE(text.find("0.90 | 1.00 | Weighted Average, Frequency Adjusted"), std::string::npos) << text;
  GrabSummary(report, "rational-automatic-frequency-factor-report.png");

  // The file changed since: the dialog shows the factor the next run takes, not the last run's.
  writeCurves("1.1");
  opened = false;
  WhenModal<TCalcSetForm>([&](TCalcSetForm& dialog) {
    opened = true;
    EXPECT_EQ(shown(dialog), (Shown{"1.10", true}));
    dialog.reject();
  });
  Form().ActionSetCalc->trigger();
  EXPECT_TRUE(opened);
}

// A lot of 1.0 ac of asphalt at C 0.90 and 0.2 ac of lawn at C 0.25: the paving is the
// impervious 83.3 %.
TEST_F(SubcatReportTest, TheRationalSplitCountsPavingAsImpervious) {
  TSubcatReportForm& report = Open("1S", "reports/Rational.pxp");
  TProject& project = *report.MyProject;
  project.SetShowImp(true);
  TSubcat& subcat = report.Subcat();
  subcat.SetSubAreas({43560, 8712}, {0, 0}, {0.9, 0.25}, {"Asphalt", "Lawn"}, {"", ""}, {"", ""});
  ASSERT_TRUE(project.AutoCalculate()) << Messages.Texts();
  QApplication::processEvents();
  const std::string text = SummaryText(report);
  EXPECT_NE(LineWith(text, "Impervious Area").find("83.3% Impervious Area"), std::string::npos)
      << text;
  EXPECT_NE(LineWith(text, "Pervious Area").find("16.7% Pervious Area"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("100.0%"), std::string::npos) << text;
}

TEST_F(SubcatReportTest, AStormThatCannotBeBuiltGivesZeroDepths) {
  TSubcatReportForm& report = Open("1S");
  TProject& project = *report.MyProject;
  project.CurrentEvent().StormType = "No such rainfall";
  project.Changed(false, true, false);  // drops the storm built for the run
  EXPECT_NO_THROW(report.UpdateReport());
  const THydro* precip = report.Depths("Precip.");
  ASSERT_GT(precip->Count(), 0);
  EXPECT_EQ(precip->GetPeak().Value, 0);
  EXPECT_EQ(report.Depths("Excess")->GetPeak().Value, 0);
}

TEST_F(SubcatReportTest, LandUsesAddTheirColumnAndTable) {
  TSubcatReportForm& report = Open("1S");
  TProject& project = *report.MyProject;
  TSubcat& subcat = report.Subcat();
  subcat.GetSubArea(0).LandUse = "Commercial";
  subcat.GetSubArea(1).LandUse = "Open space";
  project.SetLoading(true);  // land uses on, and their loading computed with the runoff
  subcat.Changed(false, true, true);
  ASSERT_TRUE(project.AutoCalculate()) << Messages.Texts();
  QApplication::processEvents();
  ASSERT_EQ(subcat.LandUses().Count(), 2);
  const std::string text = SummaryText(report);
  EXPECT_NE(text.find("Description | Land Use"), std::string::npos) << text;
  EXPECT_NE(LineWith(text, "Paved parking").find("Commercial"), std::string::npos) << text;
  EXPECT_NE(text.find("Pollutant Loading"), std::string::npos) << text;
  EXPECT_NE(text.find("Area | Land"), std::string::npos) << text;
  const TUnit& area = report.Node->AreaUnit();
  EXPECT_NE(LineWith(text, " | Commercial").find(area.FormatValue(87120, false)), std::string::npos)
      << text;
  EXPECT_NE(text.find(area.FormatValue(130680, false) + " | Total"), std::string::npos) << text;
}
