// Tests of the weir devices against the textbook weir formulas (Rehbock's coefficient with
// Francis' end contractions, Villemonte's submergence, the vee-notch formula, the large
// rectangular orifice), the broad-crested coefficient table, the dam breach's timing, and the
// custom and asymmetrical weirs' tables.
#include "routing/DevWeirs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "project/Settings.h"
#include "routing/DeviceTestHelpers.h"
#include "routing/RoutingTestHelpers.h"

namespace {

constexpr double TwoG = 64.4;  // ft/s2, the English gravity of the formulas, doubled

class DevWeirsTest : public PondDeviceTest {};

// Rehbock: C = 3.27 + 0.40 H/P (ft); Francis: L' = L - 0.1 n H; Villemonte: Q_s = Q (1 - (t/H)^1.5)^0.385.
double RehbockFrancis(double L, int contractions, double P, double H) {
  const double C = P > 0 ? 3.27 + 0.40 * H / P : 3.27;
  return C * (L - 0.1 * contractions * H) * std::pow(H, 1.5);
}
double Villemonte(double H, double t, double exponent) {
  return std::pow(1 - std::pow(t / H, exponent), 0.385);
}

TEST_F(DevWeirsTest, RectangularWeirFollowsRehbockAndFrancis) {
  struct Case {
    const char* name;
    double height;  // crest height above the approach bottom
    int contractions;
    double headwater;
    double tailwater;
    double expected;
  };
  // Length 10 ft, crest at 100 ft, head 1 ft.
  const std::vector<Case> cases = {
      {"no crest height, two contractions", 0, 2, 101, NoElevation, RehbockFrancis(10, 2, 0, 1)},
      {"crest height 2 ft", 2, 2, 101, NoElevation, RehbockFrancis(10, 2, 2, 1)},
      {"no contractions", 2, 0, 101, NoElevation, RehbockFrancis(10, 0, 2, 1)},
      {"submerged by half the head", 2, 2, 101, 100.5,
       RehbockFrancis(10, 2, 2, 1) * Villemonte(1, 0.5, 1.5)},
      {"tailwater below the crest", 2, 2, 101, 99, RehbockFrancis(10, 2, 2, 1)},
      {"tailwater at the headwater", 2, 2, 101, 101, 0},
      {"headwater at the crest", 2, 2, 100, NoElevation, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto weir = New<TDevSCRWeir>();
    weir->SetInvert(100);
    weir->Length = 10;
    weir->Height = c.height;
    weir->Contractions = c.contractions;
    const TDeviceFlowData result = Flow(*weir, c.headwater, c.tailwater);
    EXPECT_NEAR(result.Flow, c.expected, 1e-9);  // the same closed form
    if (c.expected > 0) {
      EXPECT_EQ(result.Control, fcWeir);
    }
  }
  EXPECT_NEAR(RehbockFrancis(10, 2, 0, 1), 32.046, 1e-9) << "3.27 x 9.8 ft x 1 ft^1.5";
}

// Rehbock in SI, Q = 2/3 Cd sqrt(2g) L H^1.5 with Cd = 0.611 + 0.08 H/P, against the English
// coefficient divided by 1.81: they differ by the rounding of that divisor, under 0.5 %.
TEST_F(DevWeirsTest, RectangularWeirInMetricUnits) {
  Project.InitCalcUnits(TUnitsSystem::Metric);
  auto weir = New<TDevSCRWeir>();
  weir->SetInvert(10);
  weir->Length = 3;
  weir->Height = 0.6;
  const double H = 0.3;
  const double rehbock =
      2.0 / 3 * (0.611 + 0.08 * H / 0.6) * std::sqrt(2 * 9.81) * (3 - 0.2 * H) * std::pow(H, 1.5);
  EXPECT_NEAR(Flow(*weir, 10 + H).Flow, rehbock, 0.005 * rehbock);
}

// With a rise the weir is a large rectangular orifice: Q = C L (H1^1.5 - H2^1.5), H1 and H2 the
// heads on its bottom and top, C the free weir's coefficient.
TEST_F(DevWeirsTest, RectangularWeirWithARiseIsALargeOrifice) {
  auto weir = New<TDevSCRWeir>();
  weir->SetInvert(100);
  weir->Length = 4;
  weir->Contractions = 0;
  weir->SetRise(0.5);
  EXPECT_EQ(weir->TopElevation(), 100.5);
  const TDeviceFlowData result = Flow(*weir, 102);
  EXPECT_NEAR(result.Flow, 3.27 * 4 * (std::pow(2, 1.5) - std::pow(1.5, 1.5)), 1e-9);
  EXPECT_EQ(result.Control, fcOrifice);
  EXPECT_DOUBLE_EQ(result.Area, 0.5 * 4);
}

TEST_F(DevWeirsTest, NewRectangularWeirWritesContractionsAndUsesRehbock) {
  auto weir = New<TDevSCRWeir>();
  EXPECT_EQ(Written(*weir),
            (TStringList{"Routing=Primary", "Length=0", "Height=0", "Contractions=2"}));
  weir->Length = 1;
  weir->Contractions = 0;
  EXPECT_DOUBLE_EQ(Flow(*weir, 1).Flow, 3.27) << "crest 0, head 1, no height: C = 3.27";

  TStringList lines = {"Contractions=1.5"};
  EXPECT_EQ(MessageOf([&] { ReadDevice(TDeviceType::SCRWeir, lines); }),
            "'1.5' is not a valid integer value");
  lines = {"Length=10 ft"};
  EXPECT_EQ(MessageOf([&] { ReadDevice(TDeviceType::SCRWeir, lines); }),
            "'10 ft' is not a valid floating point value");
}

TEST_F(DevWeirsTest, BroadCrestedCoefficientComesFromTheTable) {
  auto weir = New<TDevBCRWeir>();
  weir->SetStages({0.5, 1.5}, {2.8, 3.1});
  struct Case {
    double head;
    double coefficient;
  };
  for (const Case& c : std::vector<Case>{{1, 2.95}, {0.2, 2.8}, {0.5, 2.8}, {1.5, 3.1}, {2, 3.1}}) {
    SCOPED_TRACE(c.head);
    EXPECT_NEAR(weir->CoefficientAt(c.head), c.coefficient, 1e-12);
  }
  EXPECT_EQ(New<TDevBCRWeir>()->CoefficientAt(1), 0);
}

TEST_F(DevWeirsTest, BroadCrestedFlowWithSlopingEndsAndSubmergence) {
  auto weir = New<TDevBCRWeir>();
  weir->SetInvert(100);
  weir->Length = 8;
  weir->SetStages({0.5, 1.5}, {2.8, 3.1});
  const double C = 2.95;  // at a head of 1 ft
  TDeviceFlowData result = Flow(*weir, 101);
  EXPECT_NEAR(result.Flow, C * 8, 1e-12);
  EXPECT_NEAR(result.Area, 8, 1e-12);
  EXPECT_NEAR(result.Velocity, C, 1e-12);
  EXPECT_EQ(result.Control, fcWeir);

  weir->SideZ = 2;
  const double H = 1.2;
  const double C12 = weir->CoefficientAt(H);
  result = Flow(*weir, 100 + H);
  EXPECT_NEAR(result.Flow, C12 * 8 * std::pow(H, 1.5) + 0.8 * C12 * 2 * std::pow(H, 2.5), 1e-9);
  EXPECT_NEAR(result.Area, H * 8 + 2 * H * H, 1e-12);

  const double t = 0.9;
  result = Flow(*weir, 100 + H, 100 + t);
  EXPECT_NEAR(result.Flow,
              C12 * 8 * std::pow(H, 1.5) * Villemonte(H, t, 1.5) +
                  0.8 * C12 * 2 * std::pow(H, 2.5) * Villemonte(H, t, 2.5),
              1e-9);

  EXPECT_EQ(Flow(*weir, 100 + H, 100 + H).Flow, 0);
  weir->SetStageCount(0);
  EXPECT_EQ(Flow(*weir, 101).Flow, 0) << "no table, no coefficient";
}

TEST_F(DevWeirsTest, BroadCrestedKeysRoundTrip) {
  TStringList lines = {"Length=12", "Stage=0.2 2.69", "Stage=1 2.98", "Profile=K2"};
  const auto weir = ReadDevice(TDeviceType::BCRWeir, lines);
  EXPECT_EQ(Written(*weir), (TStringList{"Routing=Primary", "Length=12", "Profile=K2",
                                         "Stage=0.2 2.69", "Stage=1 2.98"}));
}

// The vee notch: Q = 8/15 Cd sqrt(2g) tan(theta/2) H^2.5.
TEST_F(DevWeirsTest, VeeNotchFollowsTheClassicalFormula) {
  const double Cd = 0.58;
  for (double angle : {22.5, 60.0, 90.0, 120.0}) {
    SCOPED_TRACE(angle);
    auto weir = New<TDevSCVWeir>();
    weir->SetInvert(100);
    weir->Angle = angle;
    weir->C = 8.0 / 15 * Cd * std::sqrt(TwoG);
    const double H = 0.8;
    const double classical = 8.0 / 15 * Cd * std::sqrt(TwoG) *
                             std::tan(angle / 2 * std::numbers::pi / 180) * std::pow(H, 2.5);
    const TDeviceFlowData result = Flow(*weir, 100 + H);
    EXPECT_NEAR(result.Flow, classical, 1e-9 * classical);
    EXPECT_EQ(result.Control, fcWeir);
  }
  auto vee = New<TDevSCVWeir>();
  EXPECT_DOUBLE_EQ(vee->C, 2.616) << "the default vee coefficient";
  vee->Angle = 90;
  EXPECT_NEAR(vee->SideSlope(), 1, 1e-15);
  EXPECT_NEAR(Flow(*vee, 1).Flow, 2.616, 1e-12);
  vee->Angle = 0;
  EXPECT_EQ(Flow(*vee, 1).Flow, 0) << "no angle and no width";
}

// A trapezoid is a vee plus a rectangle of bottom width Length with C = 1.25 x the vee form.
TEST_F(DevWeirsTest, TrapezoidAddsARectangleToTheVee) {
  auto weir = New<TDevSCVWeir>();
  weir->SetInvert(100);
  weir->Angle = 90;
  weir->Length = 4;
  const double H = 1.5;
  EXPECT_NEAR(Flow(*weir, 100 + H).Flow, 2.616 * std::pow(H, 2.5) + 3.27 * 4 * std::pow(H, 1.5),
              1e-9);
  EXPECT_EQ(Written(*weir),
            (TStringList{"Invert=100", "Routing=Primary", "Angle=90", "C=2.616", "Length=4"}));
}

TEST_F(DevWeirsTest, MetricVeeCoefficient) {
  Project.InitCalcUnits(TUnitsSystem::Metric);
  EXPECT_DOUBLE_EQ(New<TDevSCVWeir>()->C, 2.616 / 1.81);
  EXPECT_DOUBLE_EQ(New<TDevCustWeir>()->C, 2.616 / 1.81);
  EXPECT_DOUBLE_EQ(New<TDevAsymWeir>()->C, 3.27 / 1.81);
}

// ---- Dam breach ----

class DamBreachTest : public DevWeirsTest {
protected:
  DamBreachTest() {
    Project.TimeSpanStart = 0;
    Project.TimeInc = 1;  // the time of step k is k seconds
  }

  // A 90 degree notch 4 ft deep down to 100 ft.
  std::unique_ptr<TDevBreach> Breach() {
    auto breach = New<TDevBreach>();
    breach->SetInvert(100);
    breach->SetRise(4);
    breach->Angle = 90;
    breach->StartTime = 2;
    breach->BreachTime = 1;
    return breach;
  }

  // The vee weir that the breach has become at a bottom elevation and depth.
  TDeviceFlowData Notch(double bottom, double depth, double headwater) {
    auto vee = New<TDevSCVWeir>();
    vee->SetInvert(bottom);
    vee->Angle = 90;
    vee->SetRise(depth);
    return Flow(*vee, headwater);
  }
};

TEST_F(DamBreachTest, FormsOverItsBreachTime) {
  auto breach = Breach();
  EXPECT_EQ(Flow(*breach, 106, NoElevation, 1).Flow, 0) << "before the start time";
  EXPECT_EQ(Flow(*breach, 106, NoElevation, 2).Flow, 0) << "starts, nothing formed yet";
  EXPECT_EQ(breach->BreachStart, 2);
  EXPECT_EQ(breach->BreachWSE, 106);
  EXPECT_EQ(Pond->SwitchCount, 1);

  TDeviceFlowData result = Flow(*breach, 106, NoElevation, 2.5);
  EXPECT_DOUBLE_EQ(breach->OpenFraction, 0.5);
  EXPECT_NEAR(result.Flow, Notch(102, 2, 106).Flow, 1e-12) << "the upper half of the notch";

  result = Flow(*breach, 106, NoElevation, 3.5);
  EXPECT_EQ(breach->OpenFraction, 1);
  EXPECT_NEAR(result.Flow, Notch(100, 4, 106).Flow, 1e-12) << "the whole notch";
  EXPECT_EQ(Pond->SwitchCount, 1) << "one start only";
}

TEST_F(DamBreachTest, TrialEvaluationsNeitherStartNorRecord) {
  auto breach = Breach();
  Flow(*breach, 106, NoElevation, 2, fmTrial);
  EXPECT_EQ(breach->BreachStart, -1);
  EXPECT_EQ(Pond->SwitchCount, 0);
  // A trial from a known start still stores the fraction it computed.
  Flow(*breach, 106, NoElevation, 2);
  Flow(*breach, 106, NoElevation, 2.25, fmTrial);
  EXPECT_DOUBLE_EQ(breach->OpenFraction, 0.25);
}

TEST_F(DamBreachTest, StartElevationAndEvaluationsOutsideTheTimeLine) {
  auto breach = Breach();
  breach->StartElev = 104;
  EXPECT_EQ(Flow(*breach, 103.9, NoElevation, -1).Flow, 0);
  EXPECT_EQ(breach->OpenFraction, 0);
  // Outside the time line the breach forms at once, and stays formed at lower levels.
  EXPECT_NEAR(Flow(*breach, 104, NoElevation, -1).Flow, Notch(100, 4, 104).Flow, 1e-12);
  EXPECT_EQ(breach->OpenFraction, 1);
  EXPECT_EQ(breach->BreachStart, -1);
  EXPECT_NEAR(Flow(*breach, 101, NoElevation, -1).Flow, Notch(100, 4, 101).Flow, 1e-12);

  breach->ResetState(false);
  EXPECT_EQ(Flow(*breach, 101, NoElevation, -1).Flow, 0);
  breach->ResetState(true);
  EXPECT_EQ(breach->OpenFraction, 1);
  EXPECT_GT(Flow(*breach, 101, NoElevation, -1).Flow, 0);
}

// A table or report evaluation in the middle of a run does not move a breach that is forming.
TEST_F(DamBreachTest, EvaluationOutsideTheTimeLineKeepsTheOpening) {
  auto breach = Breach();
  Flow(*breach, 106, NoElevation, 2);
  Flow(*breach, 106, NoElevation, 2.5);
  Flow(*breach, 106, NoElevation, -1);
  EXPECT_DOUBLE_EQ(breach->OpenFraction, 0.5);
}

TEST_F(DamBreachTest, ValidationMessageAndKeys) {
  auto breach = Breach();
  breach->BreachTime = 0;
  EXPECT_EQ(MessageOf([&] { Flow(*breach, 106); }), "Breach Time must be >0");

  TStringList lines = {"Rise=4", "Angle=90", "StartElev=104.5", "BreachTime=1800", "Invert=100"};
  const auto read = ReadDevice(TDeviceType::Breach, lines);
  EXPECT_EQ(Written(*read), (TStringList{"Invert=100", "Routing=Primary", "Rise=4", "Angle=90",
                                         "C=2.616", "StartElev=104.5", "BreachTime=1800"}));
  read->AdjustElevations(1);
  EXPECT_EQ(read->Invert(), 101);
  EXPECT_EQ(static_cast<TDevBreach&>(*read).StartElev, 105.5);
  EXPECT_EQ(read->TopElevation(), 105);
}

TEST_F(DamBreachTest, StartIsReportedAfterTheRun) {
  Settings().DataFolder = std::string(PLUVEXIS_DATA) + "/";
  Project.SetReportUnits("English");
  Project.PondMethod = TPondMethod::DynStorInd;  // the time line a breach forms on
  Project.TimeInc = 3600;
  auto breach = Breach();
  breach->Desc = "Dam";
  breach->AddRunMessages(Project.GetUnit("Elev"));
  EXPECT_EQ(Pond->MessageCount(), 0) << "no breach, no message";
  Flow(*breach, 106.5, NoElevation, 2);
  breach->AddRunMessages(Project.GetUnit("Elev"));
  ASSERT_EQ(Pond->MessageCount(), 1);
  EXPECT_EQ(Pond->GetMessage(0), "[56] Hint: Dam started at 2.00 hrs  WSE=106.50'");
}

// ---- Custom weir/orifice ----

TEST_F(DevWeirsTest, CustomWeirRectangleAndVee) {
  auto box = New<TDevCustWeir>();
  box->SetInvert(100);
  box->SetStages({0, 2}, {4, 4});
  TDeviceFlowData result = Flow(*box, 101);
  EXPECT_NEAR(result.Flow, 3.27 * 4, 1e-12) << "C L H^1.5 with the rectangular form 1.25 x 2.616";
  EXPECT_NEAR(result.Velocity, result.Flow / 4, 1e-12);
  EXPECT_EQ(result.Control, fcWeir);
  result = Flow(*box, 103);
  EXPECT_EQ(result.Control, fcOrifice) << "the water stands above the top row";

  auto vee = New<TDevCustWeir>();
  vee->SetInvert(100);
  vee->SetStages({0, 1}, {0, 2});  // widens by 1 ft per side per foot: a 90 degree notch
  auto notch = New<TDevSCVWeir>();
  notch->SetInvert(100);
  notch->Angle = 90;
  notch->SetRise(1);
  EXPECT_NEAR(Flow(*vee, 100.5).Flow, Flow(*notch, 100.5).Flow, 1e-12);
  EXPECT_NEAR(Flow(*vee, 101.5).Flow, Flow(*notch, 101.5).Flow, 1e-12);
}

TEST_F(DevWeirsTest, CustomWeirSegmentsAboveTheWaterAddNothing) {
  auto weir = New<TDevCustWeir>();
  weir->SetStages({100, 101, 103}, {2, 2, 6});  // elevations: the invert is 0
  EXPECT_EQ(weir->BaseElevation(), 100);
  EXPECT_EQ(weir->InletInvert(), 100);
  EXPECT_EQ(weir->TopElevation(), 103);
  EXPECT_EQ(weir->Rise(), 3);
  const double lowerOnly = TrapezoidWeirFlow(2.616, 2, 0, 1, 0.75, NoElevation).Flow;
  EXPECT_NEAR(Flow(*weir, 100.75).Flow, lowerOnly, 1e-12);
  const double both = TrapezoidWeirFlow(2.616, 2, 0, 1, 2.5, NoElevation).Flow +
                      TrapezoidWeirFlow(2.616, 2, 1, 2, 1.5, NoElevation).Flow;
  EXPECT_NEAR(Flow(*weir, 102.5).Flow, both, 1e-12);

  weir->SetStages({100, 101}, {2, 0});
  EXPECT_EQ(weir->Rise(), 0) << "a closed top leaves the rise open";
  weir->AdjustElevations(0.5);
  EXPECT_EQ(weir->GetStage(0).Elev, 100.5);
  EXPECT_EQ(weir->Invert(), 0);
  weir->SetInvert(90);
  weir->AdjustElevations(0.5);
  EXPECT_EQ(weir->Invert(), 90.5);
  EXPECT_EQ(weir->GetStage(0).Elev, 100.5);
  EXPECT_EQ(Flow(*New<TDevCustWeir>(), 105).Flow, 0) << "no rows";
}

// ---- Asymmetrical weir ----

// A symmetric trapezoid profile, banks 1 in 5, passes what a trapezoid weir of the same shape
// passes with the vee form 0.8 C.
TEST_F(DevWeirsTest, AsymmetricalProfileOfATrapezoid) {
  auto weir = New<TDevAsymWeir>();
  weir->SetInvert(100);
  weir->SetStations({0, 1, 9, 10}, {5, 0, 0, 5});
  EXPECT_EQ(weir->Rise(), 5);
  EXPECT_EQ(weir->InletInvert(), 100);
  EXPECT_EQ(weir->TopElevation(), 105);
  auto trapezoid = New<TDevSCVWeir>();
  trapezoid->SetInvert(100);
  trapezoid->C = 0.8 * 3.27;
  trapezoid->Length = 8;
  trapezoid->Angle = 2 * std::atan(0.2) * 180 / std::numbers::pi;
  for (double headwater : {100.5, 101.0, 102.75}) {
    SCOPED_TRACE(headwater);
    const TDeviceFlowData result = Flow(*weir, headwater);
    EXPECT_NEAR(result.Flow, Flow(*trapezoid, headwater).Flow, 1e-9);
    EXPECT_EQ(result.Control, fcWeir);
  }
  EXPECT_NEAR(Flow(*weir, 101).Flow, 3.27 * 8 + 0.8 * 3.27 * 0.2, 1e-9);
}

TEST_F(DevWeirsTest, AsymmetricalDegenerateProfiles) {
  auto weir = New<TDevAsymWeir>();
  weir->SetStations({3, 3}, {2, 0});
  EXPECT_EQ(Flow(*weir, 5).Flow, 0) << "two stations at the same place";
  EXPECT_EQ(weir->BaseElevation(), 0);
  weir->SetStations({}, {});
  EXPECT_EQ(Flow(*weir, 5).Flow, 0);
  EXPECT_EQ(weir->Rise(), 0);
  weir->SetStations({0, 4, 10}, {102, 100.5, 103});  // elevations: the invert is 0
  EXPECT_EQ(weir->BaseElevation(), 100.5);
  EXPECT_EQ(weir->InletInvert(), 100.5);
  weir->AdjustElevations(-0.5);
  EXPECT_EQ(weir->GetStation(1).Elev, 100);
  EXPECT_EQ(Written(*weir), (TStringList{"Routing=Primary", "C=3.27", "Station=0 101.5",
                                         "Station=4 100", "Station=10 102.5"}));
}

// The weir coefficient crosses the file boundary with the factor 0.55208695 between systems.
TEST_F(DevWeirsTest, WeirCoefficientConvertsBetweenUnitsSystems) {
  Project.InitCalcUnits(TUnitsSystem::Metric);
  Project.ReadingUnits = TUnitsSystem::English;
  Project.FileUnits = TUnitsSystem::English;
  TStringList lines = {"C=3.27", "Station=0 1", "Station=10 0"};
  const auto weir = ReadDevice(TDeviceType::AsymWeir, lines);
  EXPECT_NEAR(static_cast<TDevAsymWeir&>(*weir).C, 3.27 * 0.55208695, 1e-12);
  EXPECT_NEAR(static_cast<TDevAsymWeir&>(*weir).GetStation(1).Station, 3.048, 1e-12);
  EXPECT_EQ(Written(*weir), (TStringList{"Routing=Primary", "C=3.27", "Station=0 1", "Station=10 0"}));
}

TEST_F(DevWeirsTest, AssignCopiesTablesAndSignalsACountChange) {
  auto source = New<TDevCustWeir>();
  source->SetStages({0, 1, 2}, {1, 2, 3});
  source->C = 3;
  ExpectAssignSignalsOnlyChanges(*source, *New<TDevCustWeir>());
  auto breach = New<TDevBreach>();
  breach->StartElev = 104;
  breach->BreachTime = 60;
  ExpectAssignSignalsOnlyChanges(*breach, *New<TDevBreach>());
}

}  // namespace
