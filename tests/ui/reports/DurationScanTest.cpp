// The critical storm-duration scan of a node report on a Rational project: the duration found
// by hand, applying it or keeping the previous one, the steps for each display resolution, and
// a scan that ends safely when its window goes.
#include <QPointer>
#include <QTabWidget>
#include <QCheckBox>
#include <QToolButton>

#include <cmath>
#include <filesystem>

#include "project/Hydro.h"
#include "project/Table.h"
#include "project/Utils.h"
#include "project/Uunits.h"
#include "reports/Chart.h"
#include "reports/NodeReport.h"
#include "ReportTestSupport.h"
#include "runoff/Subcat.h"

namespace {

class TClosingPump : public TEventPumpService {
public:
  void ProcessMessages() override {
    if (++Calls == CloseAt && Action) Action();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  std::function<void()> Action;
  int CloseAt = 3;
  int Calls = 0;
};

class DurationScanTest : public ReportWindowTest {
protected:
  // The Rational lot: C 0.9, Tc 22 min, under i = 100 / (u + 10)^0.8 in/hr (u in minutes).
  TNodeReportForm& OpenLot() {
    std::filesystem::copy_file(ReportFixtures + "Town.pxi", Folder + "Town.pxi",
                               std::filesystem::copy_options::overwrite_existing);
    Open("Rational.pxp");
    auto* form = dynamic_cast<TNodeReportForm*>(&Report("1S"));
    EXPECT_NE(form, nullptr);
    return *form;
  }
  void Scan(TNodeReportForm& form) {
    form.CalcDurat->setChecked(true);
    form.CalcDuratClick();
  }
};

// Below the Tc the peak is C i(d) A d / Tc, which grows with d; from the Tc on it is C i(d) A,
// which falls: the worst storm lasts exactly the Tc.
double HandPeak(double minutes) {
  const double tc = 22;
  const double inchesPerHour = 100 / std::pow(minutes + 10, 0.8);
  const double cfs = 0.9 * inchesPerHour * 43560.0 / 12 / 3600;
  return minutes < tc ? cfs * minutes / tc : cfs;
}

}  // namespace

TEST_F(DurationScanTest, TheCriticalDurationIsTheTcAndApplyDecidesWhatStays) {
  ASSERT_GT(HandPeak(22), HandPeak(21));
  ASSERT_GT(HandPeak(22), HandPeak(23));
  TNodeReportForm& form = OpenLot();
  ASSERT_TRUE(form.PageControl->isTabEnabled(form.PageControl->indexOf(form.TabDuratChart)));
  project->ClearModified();
  Scan(form);
  EXPECT_EQ(form.CriticalDuration(), 1320);
  EXPECT_EQ(project->RatDurat, 1320);  // "Apply Result" is ticked
  EXPECT_FALSE(form.ScanRunning());
  EXPECT_EQ(form.CalcDurat->text(), "Update");
  // The coarse pass fills the table: 36 steps of 5 minutes up to the 3-hour span.
  ASSERT_NE(form.DuratTable, nullptr);
  ASSERT_FALSE(form.DuratTable->Columns.empty());
  const THydro& primary = *form.DuratTable->Columns.front()->Hydro;
  EXPECT_EQ(primary.Count(), 36);
  EXPECT_EQ(primary.T0(), 300);
  EXPECT_NEAR(primary.GetValue(3), HandPeak(20), HandPeak(20) * 0.01);
  EXPECT_NEAR(form.DuratOut1->MaxY(), HandPeak(22), HandPeak(22) * 0.01);

  form.ApplyDurat->setChecked(false);
  project->RatDurat = 900;
  project->Changed(false, true, true);
  ASSERT_TRUE(project->AutoCalculate());
  project->ClearModified();
  Scan(form);
  EXPECT_EQ(form.CriticalDuration(), 1320);
  EXPECT_EQ(project->RatDurat, 900);
  EXPECT_FALSE(project->Modified);
}

TEST_F(DurationScanTest, ClosingTheWindowMidScanGivesTheProjectItsDurationBack) {
  TNodeReportForm& form = OpenLot();
  project->ClearModified();
  TClosingPump pump;
  QPointer<TNodeReportForm> watched(&form);
  pump.Action = [&] { watched->close(); };
  TEventPumpService* const previousPump = PlatformServices().EventPump;
  PlatformServices().EventPump = &pump;
  Scan(form);
  PlatformServices().EventPump = previousPump;
  EXPECT_EQ(pump.Calls, 3);  // the scan stopped at the first chance
  EXPECT_TRUE(watched.isNull());
  EXPECT_EQ(project->RatDurat, 600);
  EXPECT_FALSE(project->Modified);
  EXPECT_TRUE(project->CalculateAll());
}

TEST_F(DurationScanTest, DeletingTheNodeMidScanEndsItCleanly) {
  TNodeReportForm& form = OpenLot();
  TClosingPump pump;
  QPointer<TNodeReportForm> watched(&form);
  pump.Action = [&] { delete project->FindNode("1S"); };
  TEventPumpService* const previousPump = PlatformServices().EventPump;
  PlatformServices().EventPump = &pump;
  Scan(form);
  PlatformServices().EventPump = previousPump;
  EXPECT_TRUE(watched.isNull());
  EXPECT_EQ(project->RatDurat, 600);
}

TEST_F(DurationScanTest, TheFineStepFollowsTheDisplayResolutionAndIsNeverZero) {
  // Argument order of the rounding helper: (step, value).
  EXPECT_EQ(RoundToMultiple(36, 60), 72);
  EXPECT_EQ(RoundToMultiple(60, 36), 60);
  const struct {
    double Resolution, Fine;
  } cases[] = {{60, 60}, {36, 72}, {150, 150}, {600, 600}, {0, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Resolution);
    EXPECT_EQ(TNodeReportForm::FineDurationStep(c.Resolution), c.Fine);
  }
}

TEST_F(DurationScanTest, RunoffDepthTakesTheCurveNumberFirst) {
  // CN 80 under 5 in of rain: S = 2.5 in, Q = (5 - 0.5)^2 / (5 + 2) = 2.893 in (TR-55 eq. 2-3).
  OpenLot();
  auto& lot = static_cast<TSubcat&>(Node("1S"));
  const double inch = 1.0 / 12;
  EXPECT_NEAR(lot.RunoffDepth(80, 5 * inch) / inch, 4.5 * 4.5 / 7, 1e-6);
}
