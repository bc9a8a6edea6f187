// Tests of the subcatchment runoff calculation: curve-number depths against NRCS TR-55, the unit
// hydrograph's peak and volume against the NRCS peak-rate formula, the SBUH reservoir against
// its closed form, the Rational trapezoid, the hints and warnings, and whole-project runs.
#include "runoff/Subcat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CommaLocale.h"
#include "RunoffProjectHelpers.h"
#include "project/UnitConversion.h"

namespace {

constexpr double CubicFeetPerAcreInch = SquareFeetPerAcre / InchesPerFoot;
// 1 in/h on 1 ac in cfs: 43,560 / 43,200.
constexpr double CfsPerAcreInchPerHour = SquareFeetPerAcre / InchesPerFoot / SecondsPerHour;

class RunoffTest : public RunoffProjectTest {};

// NRCS TR-55 Table 2-1 (runoff depth in inches by rainfall and CN), a hand-worked case of eq. 2-3
// and Q = P for CN 100.
TEST_F(RunoffTest, RunoffDepthMatchesTr55Table) {
  struct {
    const char* name;
    double cn, rainInches, runoffInches;
  } cases[] = {
      {"P 5.0 on CN 80", 80, 5.0, 2.89},
      // S = 10 in, Ia = 2 in: 8^2 / 18 by hand.
      {"P 10 on CN 50", 50, 10.0, 3.56},
      {"P 1.0 on CN 60, below Ia", 60, 1.0, 0.0},
      {"CN 100 gives the rain", 100, 2.5, 2.5},
  };
  TSubcat& subcat = AddSubcat("1", {TSubArea{1, 80, 0}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Table 2-1 prints two decimals.
    EXPECT_NEAR(subcat.RunoffDepth(c.cn, c.rainInches / InchesPerFoot) * InchesPerFoot,
                c.runoffInches, 0.005);
  }
  EXPECT_EQ(subcat.RunoffDepth(0.5, 1), 0);
  EXPECT_DOUBLE_EQ(subcat.Retention(50), 10 / InchesPerFoot);  // S = 1000/50 - 10 = 10 in
  EXPECT_STREQ(RaisedBy([&] { subcat.Retention(0.9); }).Message.c_str(), "CN required");
}

TEST_F(RunoffTest, HydrographVolumeIsRunoffDepthTimesArea) {
  UseStorm("Pulse", 5.0);
  for (TRunoffMethod method : {TRunoffMethod::ScsTr20, TRunoffMethod::Sbuh}) {
    SCOPED_TRACE(RunoffMethodToStr(method));
    Project.RunoffMethod = method;
    Project.Changed(false, true, true);
    TSubcat& subcat = AddRunoffSubcat(RunoffMethodToStr(method), 10, 80, 0, 30);
    const double expected = (25 - 10 * 0.5 + 0.25) / 7.0 * 10 * CubicFeetPerAcreInch;
    // The closed form of eq. 2-3 against the stored series; the SBUH tail is cut by the span.
    EXPECT_NEAR(Runoff(subcat).GetVolume().Value, expected, expected * 1e-6);
    EXPECT_NEAR(Runoff(subcat).GetVolume().Value / (10 * SquareFeetPerAcre) * InchesPerFoot, 2.89,
                0.005);
  }
}

// One inch of runoff from one square mile, Tc 1.5 h: D = 0.2 h, Tp = 1 h, qp = 484 A Q / Tp.
TEST_F(RunoffTest, ScsUnitHydrographPeakAndVolume) {
  TSubcat& subcat = AddRunoffSubcat("1", 640, 100, 0, 90);
  const THydro& runoff = Runoff(subcat);
  const THydroStat peak = runoff.GetSmoothPeak();
  EXPECT_NEAR(peak.Value, 484, 4.84);  // within 1 %
  // The whole pulse falls in the block at 0.2 h, so the peak is Tp later.
  EXPECT_NEAR(peak.Time / SecondsPerHour, 1.2, 0.02);
  EXPECT_NEAR(runoff.GetVolume().Value, 2323200, 2323200 * 1e-9);
  EXPECT_TRUE(runoff.IsComplete());
  EXPECT_EQ(subcat.MessageCount(), 0);
}

TEST_F(RunoffTest, OldRunoffShiftsByHalfAStep) {
  TSubcat& subcat = AddRunoffSubcat("1", 640, 100, 0, 90);
  const TDynamicRealArray current = Runoff(subcat).Values();
  Project.OldRunoff = true;
  Project.Changed(false, true, true);
  const TDynamicRealArray old = Runoff(subcat).Values();
  // Ordinate i then holds what the default gives half a step later: between its neighbours.
  int between = 0, checked = 0;
  for (std::size_t i = 1; i + 1 < current.size(); ++i) {
    if (current[i] == current[i + 1]) continue;
    ++checked;
    if (old[i] >= std::min(current[i], current[i + 1]) - 1e-9 &&
        old[i] <= std::max(current[i], current[i + 1]) + 1e-9)
      ++between;
  }
  EXPECT_GT(checked, 100);
  EXPECT_GT(between, checked * 9 / 10);
}

TEST_F(RunoffTest, TcZeroGivesRainfallExcess) {
  UseStorm("Steady");
  SetSpan(0, 10, 0.1);
  for (TRunoffMethod method : {TRunoffMethod::ScsTr20, TRunoffMethod::Sbuh}) {
    SCOPED_TRACE(RunoffMethodToStr(method));
    Project.RunoffMethod = method;
    Project.Changed(false, true, true);
    TSubcat& subcat = AddRunoffSubcat(RunoffMethodToStr(method), 1, 100, 0, 0);
    const THydro& runoff = Runoff(subcat);
    ASSERT_EQ(runoff.Count(), 101);
    for (int i = 2; i < runoff.Count(); ++i)
      EXPECT_NEAR(runoff.GetValue(i), CfsPerAcreInchPerHour, 1e-9) << i;
    EXPECT_TRUE(HasMessage(subcat, "[46] Hint: Tc=0 (Instant runoff peak depends on dt)"));
  }
}

// With a steady excess I from the first step, the reservoir gives O1 = w I and then
// I - On = I (1 - w) (1 - 2w)^(n - 1), w = dt / (dt + 2 Tc); a later span start sees the same curve.
TEST_F(RunoffTest, SbuhApproachesTheSteadyInflow) {
  UseStorm("Steady");
  Project.RunoffMethod = TRunoffMethod::Sbuh;
  const double dtHours = 0.05, tcHours = 0.5;
  const double w = dtHours / (dtHours + 2 * tcHours);
  for (double startHours : {0.0, 1.0}) {
    SCOPED_TRACE(startHours);
    SetSpan(startHours, startHours + 6, dtHours);
    TSubcat& subcat = AddRunoffSubcat(startHours == 0 ? "A" : "B", 1, 100, 0, tcHours * 60);
    const THydro& runoff = Runoff(subcat);
    ASSERT_EQ(runoff.Count(), 121);
    const int offset = static_cast<int>(std::lround(startHours / dtHours));
    for (int i = 0; i < runoff.Count(); ++i) {
      const int n = i + offset;
      const double expected =
          n == 0 ? 0 : CfsPerAcreInchPerHour * (1 - (1 - w) * std::pow(1 - 2 * w, n - 1));
      EXPECT_NEAR(runoff.GetValue(i), expected, 1e-9) << i;
    }
  }
}

struct TRationalCase {
  const char* name;
  double durationMinutes;
  bool extend;
  double peakCfs, peakMinutes;
  bool shortHint;
};

// C 0.5, 4 in/h, 10 ac: C i A = 20.17 cfs; Tc 10 min with rise and fall of one Tc each.
TEST_F(RunoffTest, RationalTrapezoid) {
  const double ciA = 0.5 * 4 * 10 * CfsPerAcreInchPerHour;
  EXPECT_NEAR(ciA, 20.17, 0.005);
  const TRationalCase cases[] = {
      {"long storm", 60, false, ciA, 10, false},
      {"duration equal to the rise", 10, false, ciA, 10, false},
      {"short storm", 5, false, ciA / 2, 5, true},
      {"short storm, extended plateau", 5, true, ciA / 2, 5, true},
  };
  Project.RunoffMethod = TRunoffMethod::Rational;
  Project.RatInten = 4 / InchesPerFoot / SecondsPerHour;
  SetSpan(0, 3, 1.0 / 60);
  for (const TRationalCase& c : cases) {
    SCOPED_TRACE(c.name);
    Project.RatDurat = c.durationMinutes * 60;
    Project.RatExtend = c.extend;
    Project.Changed(false, true, true);
    TSubcat& subcat = AddRunoffSubcat(c.name, 10, 0, 0.5, 10);
    const THydro& runoff = Runoff(subcat);
    ASSERT_EQ(runoff.Count(), 181);
    const double plateauEnd = c.extend ? std::max(10.0, c.durationMinutes) : c.durationMinutes;
    for (int minute = 0; minute < runoff.Count(); ++minute) {
      double expected;
      if (minute < c.peakMinutes)
        expected = ciA * minute / 10;
      else if (minute <= plateauEnd)
        expected = c.peakCfs;
      else
        expected = std::max(0.0, c.peakCfs - ciA * (minute - plateauEnd) / 10);
      EXPECT_NEAR(runoff.GetValue(minute), expected, 1e-9) << minute;
    }
    EXPECT_EQ(HasMessage(subcat, "[48] Hint: Peak<CiA due to short duration"), c.shortHint);
  }
}

// A 1.2 ac lot, 1.0 ac at C 0.90 and 0.2 ac at 0.25 (C = 0.95 / 1.2 = 0.7917), under 4.878 in/h
// with the duration equal to Tc, at a new Rational project's 36 s step: a triangle whose apex,
// C i A = 0.7917 x 4.878 x 1.2 x 1.00833 = 4.673 cfs, falls on an ordinate only for Tc 15 min
// (25 steps). Elsewhere the listed peak is the highest ordinate, (1 - 12 s / Tc) or (1 - 24 s /
// Tc) of C i A by hand, and a hint gives C i A and a step of whole tenths of a minute that
// reaches the apex (30 s: 10 and 20 steps).
TEST_F(RunoffTest, ARationalPeakBetweenOrdinatesIsListedAsSampledAndCiAIsGiven) {
  const double ciA = 0.95 / 1.2 * 4.878 * 1.2 * CfsPerAcreInchPerHour;
  EXPECT_NEAR(ciA, 4.673, 0.0005);
  struct {
    double TcMinutes;
    double PeakShare;  // of C i A, by hand
    double PeakSeconds;
    const char* Hint;  // none when the apex is an ordinate
  } cases[] = {
      {5, 0.96, 288, "[53] Hint: Peak falls between ordinates: C i A= 4.67 cfs @ 0.08 hrs, reached at dt=0.5 min"},
      {10, 0.98, 612, "[53] Hint: Peak falls between ordinates: C i A= 4.67 cfs @ 0.17 hrs, reached at dt=0.5 min"},
      {15, 1.0, 900, nullptr},
  };
  Project.RunoffMethod = TRunoffMethod::Rational;
  Project.RoundCN = false;
  Project.RatInten = 4.878 / InchesPerFoot / SecondsPerHour;
  SetSpan(0, 3, 0.01);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.TcMinutes);
    Project.RatDurat = c.TcMinutes * 60;
    Project.Changed(false, true, true);
    TSubcat& subcat = AddSubcat(std::to_string(c.TcMinutes), {TSubArea{1.0, 0, 0.90}, TSubArea{0.2, 0, 0.25}});
    static_cast<TTcDirect&>(subcat.AppendTcSegment(static_cast<int>(TTcMethod::Direct))).Tc = c.TcMinutes * 60;
    subcat.Changed(false, true, true);
    const THydro& runoff = Runoff(subcat);
    const THydroStat listed = runoff.GetPeak();
    EXPECT_NEAR(listed.Value, c.PeakShare * ciA, 1e-9);
    EXPECT_NEAR(runoff.TimeAt(listed.Index), c.PeakSeconds, 1e-6);
    int hints = 0;
    for (int i = 0; i < subcat.MessageCount(); ++i)
      if (subcat.GetMessage(i).starts_with("[53]")) {
        ++hints;
        EXPECT_EQ(subcat.GetMessage(i), c.Hint ? c.Hint : "");
      }
    EXPECT_EQ(hints, c.Hint ? 1 : 0);
  }
}

// The same lot as a new Rational project takes it, C rounded to the 0.79 it shows: C i A =
// 0.79 x 4.878 x 1.2 x 1.00833 = 4.663 cfs. The peak the listing gives is the table's largest
// ordinate, and a node fed by the lot alone takes in that peak; with the step the hint advises
// the table reaches C i A. A parabola through the ordinates about the apex of the straight-sided
// trapezoid would list a peak no ordinate holds (4.58 cfs at Tc 10 min).
TEST_F(RunoffTest, TheRationalPeakListedIsTheTablesAndTheHintsStepReachesCiA) {
  const double ciA = 0.79 * 4.878 * 1.2 * CfsPerAcreInchPerHour;
  EXPECT_NEAR(ciA, 4.663, 0.0005);
  struct {
    double TcMinutes;
    const char* Peak;  // (1 - 12 s / Tc) or (1 - 24 s / Tc) of C i A at the 36 s step, by hand
    const char* Hint;  // none when the apex is an ordinate
  } cases[] = {
      {5, "4.48 cfs", "[53] Hint: Peak falls between ordinates: C i A= 4.66 cfs @ 0.08 hrs, reached at dt=0.5 min"},
      {10, "4.57 cfs", "[53] Hint: Peak falls between ordinates: C i A= 4.66 cfs @ 0.17 hrs, reached at dt=0.5 min"},
      {15, "4.66 cfs", nullptr},
  };
  Project.RunoffMethod = TRunoffMethod::Rational;
  ASSERT_TRUE(Project.RoundCN);
  Project.RatInten = 4.878 / InchesPerFoot / SecondsPerHour;
  const TUnit& flow = Project.GetUnit("Flow1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.TcMinutes);
    SetSpan(0, 3, 0.01);
    Project.RatDurat = c.TcMinutes * 60;
    Project.Changed(false, true, true);
    const std::string number = std::to_string(static_cast<int>(c.TcMinutes));
    TSubcat& subcat = AddSubcat(number + "S", {TSubArea{1.0, 0, 0.90}, TSubArea{0.2, 0, 0.25}});
    static_cast<TTcDirect&>(subcat.AppendTcSegment(static_cast<int>(TTcMethod::Direct))).Tc = c.TcMinutes * 60;
    auto& fed = *Project.CreateNode(ntLink, number + "L");
    subcat.SetOutflow(1, fed.Number);
    ASSERT_TRUE(fed.EnsureCalculated());
    const THydro& runoff = subcat.GetOutflow(1);
    const TDynamicRealArray ordinates = runoff.Values();
    const double tableMax = *std::max_element(ordinates.begin(), ordinates.end());
    EXPECT_EQ(flow.FormatValue(tableMax, true), c.Peak);
    EXPECT_NE(subcat.ListingOutflowLines().find("Runoff=" + std::string(c.Peak) + "  "),
              std::string::npos)
        << subcat.ListingOutflowLines();
    EXPECT_EQ(runoff.GetSmoothPeak().Value, tableMax);
    EXPECT_EQ(runoff.GetSmoothPeak().Time, runoff.GetPeak().Time);
    EXPECT_EQ(fed.Inflow->GetSmoothPeak().Value, tableMax);
    std::string hint;
    for (int i = 0; i < subcat.MessageCount(); ++i)
      if (subcat.GetMessage(i).starts_with("[53]")) hint += subcat.GetMessage(i);
    EXPECT_EQ(hint, c.Hint ? c.Hint : "");

    SetSpan(0, 3, 0.5 / 60);  // the step the hint gives
    ASSERT_TRUE(fed.EnsureCalculated());
    EXPECT_NEAR(runoff.GetPeak().Value, ciA, 1e-9);
    EXPECT_EQ(flow.FormatValue(fed.Inflow->GetSmoothPeak().Value, true), "4.66 cfs");
    for (int i = 0; i < subcat.MessageCount(); ++i)
      EXPECT_FALSE(subcat.GetMessage(i).starts_with("[53]")) << subcat.GetMessage(i);
  }
}

// The lot's inflow mixed with a series of another kind is smoothed as before.
TEST_F(RunoffTest, AnInflowOfRationalRunoffAndAnotherSeriesKeepsItsSmoothedPeak) {
  Project.RunoffMethod = TRunoffMethod::Rational;
  Project.RatInten = 4.878 / InchesPerFoot / SecondsPerHour;
  Project.RatDurat = 600;
  Project.Changed(false, true, true);
  TSubcat& subcat = AddRunoffSubcat("1S", 1.2, 0, 0.79, 10);
  TNode& other = *Project.CreateNode(ntLink, "1L");
  TNode& fed = *Project.CreateNode(ntLink, "2L");
  subcat.SetOutflow(1, "2L");
  other.SetOutflow(1, "2L");
  ASSERT_TRUE(fed.EnsureCalculated());
  EXPECT_TRUE(subcat.GetOutflow(1).PiecewiseLinear());
  EXPECT_FALSE(other.GetOutflow(1).PiecewiseLinear());
  EXPECT_FALSE(fed.Inflow->PiecewiseLinear());
  EXPECT_GT(fed.Inflow->GetSmoothPeak().Value, subcat.GetOutflow(1).GetPeak().Value);
}

TEST_F(RunoffTest, RationalWithoutIntensityIsRaised) {
  Project.RunoffMethod = TRunoffMethod::Rational;
  Project.RatDurat = 3600;
  Project.Changed(false, true, true);
  TSubcat& subcat = AddRunoffSubcat("1", 10, 0, 0.5, 10);
  EXPECT_FALSE(subcat.EnsureCalculated());
  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  EXPECT_NE(Dialogs.Requests[0].Text.find("Rational intensity or duration missing"),
            std::string::npos);
  EXPECT_EQ(Dialogs.Requests[0].HelpContext, 9550);
  EXPECT_FALSE(subcat.Calculated);
}

TEST_F(RunoffTest, HintsAndWarnings) {
  struct {
    const char* name;
    TRunoffMethod method;
    double acres, cn, c, tcMinutes, dtHours;
    const char* message;
  } cases[] = {
      {"no area", TRunoffMethod::ScsTr20, 0, 80, 0, 30, 0.01, "[40] Hint: Not Described (Area=0)"},
      {"no CN", TRunoffMethod::ScsTr20, 10, 0, 0, 30, 0.01, "[40] Hint: Not Described (CN=0)"},
      {"no CN, SBUH", TRunoffMethod::Sbuh, 10, 0, 0, 30, 0.01, "[40] Hint: Not Described (CN=0)"},
      {"no C", TRunoffMethod::Rational, 10, 80, 0, 30, 0.01, "[40] Hint: Not Described (C=0)"},
      {"no runoff", TRunoffMethod::ScsTr20, 10, 40, 0, 30, 0.01, "[45] Hint: Runoff=Zero"},
      {"Tc below 2 dt", TRunoffMethod::ScsTr20, 10, 80, 0, 6, 0.1,
       "[49] Hint: Tc<2dt may require smaller dt"},
      {"Tc below 2 dt, SBUH", TRunoffMethod::Sbuh, 10, 80, 0, 6, 0.1,
       "[49] Hint: Tc<2dt may require smaller dt"},
      {"Tc below 8 dt", TRunoffMethod::Rational, 10, 0, 0.5, 30, 0.1,
       "[70] Warning: Tc<8dt requires smaller dt"},
  };
  Project.RatInten = 1 / InchesPerFoot / SecondsPerHour;
  Project.RatDurat = 3600;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project.RunoffMethod = c.method;
    SetSpan(0, 20, c.dtHours);
    TSubcat& subcat = AddRunoffSubcat(c.name, c.acres, c.cn, c.c, c.tcMinutes);
    const THydro& runoff = Runoff(subcat);
    EXPECT_TRUE(HasMessage(subcat, c.message));
    const std::string text = c.message;
    if (text.starts_with("[40]") || text.starts_with("[45]")) {
      EXPECT_EQ(runoff.GetPeak().Value, 0);
      EXPECT_FALSE(HasMessage(subcat, "[73] Warning: Peak may fall outside time span"));
    }
  }
}

TEST_F(RunoffTest, PeakNearTheEndsOfTheSpan) {
  TSubcat& subcat = AddRunoffSubcat("1", 640, 100, 0, 90);
  SetSpan(0, 1.0, 0.01);  // the peak comes at 1.2 h
  Runoff(subcat);
  EXPECT_TRUE(HasMessage(subcat, "[73] Warning: Peak may fall outside time span"));
  SetSpan(0, 30, 0.01);  // peak at 4 % of the span, but the span starts at 0
  Runoff(subcat);
  EXPECT_FALSE(HasMessage(subcat, "[73] Warning: Peak may fall outside time span"));
  SetSpan(1.1, 30, 0.01);  // peak early in a span that starts later
  Runoff(subcat);
  EXPECT_TRUE(HasMessage(subcat, "[73] Warning: Peak may fall outside time span"));
}

// Rain that falls outside the span is said with its share of the depth, for every method: after
// the span ends, or before it starts where that rain makes runoff. A storm whose rain has all
// fallen by the end says nothing, however long its curve runs, nor a quiet start that the losses
// take up.
TEST_F(RunoffTest, RainOutsideTheSpan) {
  struct {
    const char* name;
    TRunoffMethod method;
    const char* storm;
    double cn;
    double startHours, endHours;
    std::string message;  // empty: neither [66] nor [72]
  } cases[] = {
      // A steady inch an hour for 24 h: 4 of its 24 in fall after hour 20.
      {"steady rain past the span", TRunoffMethod::ScsTr20, "Steady", 80, 0, 20,
       "[72] Warning: Rain falls past the end of the time span (17% of the depth after "},
      {"steady rain past the span, SBUH", TRunoffMethod::Sbuh, "Steady", 80, 0, 20,
       "[72] Warning: Rain falls past the end of the time span (17% of the depth after "},
      {"steady rain within the span", TRunoffMethod::ScsTr20, "Steady", 80, 0, 24, ""},
      {"a pulse whose curve runs on dry", TRunoffMethod::ScsTr20, "Pulse", 80, 0, 20, ""},
      // An inch an hour for 2 h against a span of 1.5 h: a quarter after.
      {"Rational rain past the span", TRunoffMethod::Rational, "Pulse", 80, 0, 1.5,
       "[72] Warning: Rain falls past the end of the time span (25% of the depth after "},
      // 6 of the steady 24 in fall before hour 6.
      {"steady rain before the span", TRunoffMethod::ScsTr20, "Steady", 80, 6, 30,
       "[66] Warning: Rain falls before the time span starts (25% of the depth before "},
      {"steady rain before the span, SBUH", TRunoffMethod::Sbuh, "Steady", 80, 6, 30,
       "[66] Warning: Rain falls before the time span starts (25% of the depth before "},
      // The whole inch falls in the first six minutes.
      {"a storm over before the span", TRunoffMethod::ScsTr20, "Pulse", 98, 5, 30,
       "[66] Warning: Rain falls before the time span starts (100% of the depth before "},
      // CN 60 takes up 1.33 in before any runoff (TR-55 eq. 2-4): the first inch makes none.
      {"rain before the span that makes no runoff", TRunoffMethod::ScsTr20, "Steady", 60, 1, 30,
       ""},
      // Half an hour of the Rational 2 h: a quarter before.
      {"Rational rain before the span", TRunoffMethod::Rational, "Pulse", 80, 0.5, 30,
       "[66] Warning: Rain falls before the time span starts (25% of the depth before "},
  };
  Project.RatInten = 1 / InchesPerFoot / SecondsPerHour;
  Project.RatDurat = 2 * SecondsPerHour;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project.RunoffMethod = c.method;
    UseStorm(c.storm);
    SetSpan(c.startHours, c.endHours, 0.05);
    TSubcat& subcat = AddRunoffSubcat(c.name, 10, c.cn, 0.5, 30);
    Runoff(subcat);
    std::vector<std::string> said;
    for (int i = 0; i < subcat.MessageCount(); ++i)
      if (subcat.GetMessage(i).starts_with("[66]") || subcat.GetMessage(i).starts_with("[72]"))
        said.push_back(subcat.GetMessage(i));
    if (c.message.empty()) {
      EXPECT_EQ(said, std::vector<std::string>{});
    } else {
      ASSERT_EQ(said.size(), 1u);
      EXPECT_TRUE(said[0].starts_with(c.message)) << said[0];
    }
  }
}

// A span that starts late: its first block carries all the runoff up to its time, so every
// later block, and so every ordinate, is that of a span starting with the storm.
TEST_F(RunoffTest, LateSpanStartGivesTheSameOrdinates) {
  UseStorm("Steady");
  TSubcat& subcat = AddRunoffSubcat("1", 10, 80, 0, 90);
  SetSpan(0, 12, 0.01);
  const THydro full = Runoff(subcat);
  SetSpan(6, 12, 0.01);
  const THydro& late = Runoff(subcat);
  ASSERT_EQ(late.Count(), 601);
  for (int i = 0; i < late.Count(); ++i)
    EXPECT_NEAR(late.GetValue(i), full.GetValue(i + 600), 1e-9) << i;
}

// The convolution written out as the method states it, one S-curve evaluation per ordinate of each
// block, for a subcatchment of one sub-area: the shared samples must give these ordinates exactly.
TDynamicRealArray ConvolvedByHand(TProject& project, TSubcat& subcat) {
  const double tc = subcat.ComputeTc().Tc;
  const TTotalArea totals = subcat.GetAreaTotals();
  const double t0 = project.TimeSpanStart, dt = project.TimeInc;
  const int32_t n = project.NumSteps();
  const double h = project.OldRunoff ? 1.0 : 0.5;
  const double block = tc / 7.5;
  const double timeToPeak = 5 * block;
  const double base = subcat.UHBaseRatio() * timeToPeak;
  const double first = std::trunc(std::max(0.0, t0 - base - dt) / block) * block;
  TDynamicRealArray ordinates(static_cast<std::size_t>(n), 0.0);
  double q = 0;
  for (int64_t k = 0;; ++k) {
    const double tr = first + static_cast<double>(k) * block;
    if (tr > t0 + n * dt) break;
    const double previous = q;
    q = subcat.RunoffDepth(totals.Total.AdjustedCN, project.CumulativeRainfall(tr));
    const double rate = 0 + (q - previous) * totals.Total.Area / dt;
    if (!(rate > 0)) continue;
    auto i = static_cast<int64_t>(std::floor((tr - t0) / dt));
    for (double s = 0; s < 1 && i < n; ++i) {
      const double next = subcat.UHSCurve(((static_cast<double>(i) + h) * dt + t0 - tr) / base);
      if (i >= 0) ordinates[static_cast<std::size_t>(i)] += (next - s) * rate;
      s = next;
    }
  }
  return ordinates;
}

// Subcatchments of one Tc share the S-curve's samples and the rainfall at their blocks' times;
// others, and a subcatchment with a curve of its own, sample the curve afresh. Whatever was
// computed before, and after the storm's depth changed, each hydrograph is the one the
// convolution gives evaluated by hand, bit for bit.
TEST_F(RunoffTest, SharedUnitHydrographSamplesGiveTheConvolutionExactly) {
  Project.Path = std::string();  // the storm and the curve come from the program data folder
  Project.RoundTc = false;       // so that a Tc a hair longer is a Tc of its own
  struct {
    const char* name;
    double cn, tcMinutes;
    bool ownCurve;
  } cases[] = {
      {"first of its Tc", 75, 18, false},
      {"another Tc", 80, 30, false},
      {"the first Tc again, other CN", 90, 18, false},
      {"a Tc a hair longer", 75, 18.000001, false},
      {"a short Tc", 98, 5, false},
      {"the first Tc, own curve", 75, 18, true},
  };
  Project.LocalUH = true;  // for the subcatchment that names its own curve
  const struct {
    double depth;
    bool oldRunoff;
  } runs[] = {{5, false}, {5, true}, {3, false}, {3, true}};
  for (const auto& run : runs) {
    SCOPED_TRACE(std::string(run.oldRunoff ? "old runoff, " : "runoff, ") +
                 FloatToStrG(run.depth) + " in");
    UseStorm("Type II 24-hr", run.depth);
    Project.Nodes.Clear();
    Project.OldRunoff = run.oldRunoff;
    SetSpan(1, 30, 0.01);
    std::vector<TSubcat*> subcats;
    for (const auto& c : cases) {
      subcats.push_back(&AddRunoffSubcat(IntToStr(static_cast<int64_t>(subcats.size()) + 1), 10,
                                         c.cn, 0, c.tcMinutes));
      if (c.ownCurve) subcats.back()->SetUHName("SCS");
    }
    // One run after another with no change between them, as Calculate All goes.
    ASSERT_TRUE(Project.CalculateAll());
    for (std::size_t i = 0; i < subcats.size(); ++i) {
      SCOPED_TRACE(cases[i].name);
      const TDynamicRealArray& ordinates = subcats[i]->GetOutflow(1).Values();
      EXPECT_EQ(ordinates, ConvolvedByHand(Project, *subcats[i]));
      EXPECT_GT(*std::max_element(ordinates.begin(), ordinates.end()), 1);
    }
  }
}

// Inputs that would take hours of steps are refused instead of hanging the program.
TEST_F(RunoffTest, AbsurdStepCountsAreRefused) {
  struct {
    const char* name;
    TRunoffMethod method;
    double tcSeconds, startHours;
  } cases[] = {
      {"SCS blocks of a microsecond Tc", TRunoffMethod::ScsTr20, 1e-6, 0},
      {"SBUH steps from the storm to a span a million hours on", TRunoffMethod::Sbuh, 600, 1e6},
  };
  Project.RoundTc = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project.RunoffMethod = c.method;
    SetSpan(c.startHours, c.startHours + 20, 0.001);  // within the run's cap on time steps
    TSubcat& subcat = AddRunoffSubcat(c.name, 10, 80, 0, c.tcSeconds / 60);
    Dialogs.Requests.clear();
    EXPECT_FALSE(subcat.EnsureCalculated());
    ASSERT_EQ(Dialogs.Requests.size(), 1u);
    EXPECT_NE(Dialogs.Requests[0].Text.find("Tc or dt too small for the time span"),
              std::string::npos);
  }
}

TEST_F(RunoffTest, TimeOfConcentration) {
  TSubcat& subcat = AddRunoffSubcat("1", 10, 80, 0, 0);
  EXPECT_EQ(subcat.ComputeTc().Tc, 0);
  Project.MinTc = 360;
  EXPECT_EQ(subcat.ComputeTc().Tc, 0);  // an empty path stays instant
  auto& direct = static_cast<TTcDirect&>(subcat.AppendTcSegment(0));
  direct.Tc = 100.04;  // rounded to the input unit's 0.1 min
  TcResult tc = subcat.ComputeTc();
  EXPECT_NEAR(tc.Sum, 102, 1e-9);
  EXPECT_EQ(tc.Tc, 360);
  EXPECT_TRUE(tc.MinimumApplied);
  Project.RoundTc = false;
  EXPECT_DOUBLE_EQ(subcat.ComputeTc().Sum, 100.04);
  // A segment error is raised, or quietly zero for listings.
  auto& lag = static_cast<TTcLag&>(subcat.AppendTcSegment(static_cast<int>(TTcMethod::Lag)));
  lag.Length = 1000;
  EXPECT_FALSE(RaisedBy([&] { subcat.ComputeTc(); }).Message.empty());
  EXPECT_EQ(subcat.ComputeTcQuiet().Tc, 0);
}

TEST_F(RunoffTest, SegmentCapacityHint) {
  TSubcat& subcat = AddRunoffSubcat("1", 640, 100, 0, 90);
  auto& channel =
      static_cast<TTcChannel&>(subcat.AppendTcSegment(static_cast<int>(TTcMethod::Channel)));
  channel.Length = 100;
  channel.Slope = 0.01;
  channel.Area = 10;
  channel.Perim = 10;
  channel.Mannings.N = 0.03;
  subcat.Changed(false, true, true);
  const double peak = Runoff(subcat).GetSmoothPeak().Value;
  // Manning: Q = 1.486 / n A R^(2/3) S^(1/2) with R = 1 ft.
  const double capacity = 1.486 / 0.03 * 10 * std::sqrt(0.01);
  EXPECT_NEAR(channel.Capacity, capacity, 1e-6);
  EXPECT_TRUE(HasMessage(subcat, "[47] Hint: Peak is " +
                                     FloatToStrG(std::round(peak / capacity * 100)) +
                                     "% of capacity of segment #2"));
}

TEST_F(RunoffTest, InflowIsIgnored) {
  TSubcat& upstream = AddRunoffSubcat("1", 10, 90, 0, 30);
  TSubcat& subcat = AddRunoffSubcat("2", 10, 90, 0, 30);
  upstream.SetOutflow(1, "2");
  const double alone = Runoff(upstream).GetVolume().Value;
  EXPECT_NEAR(Runoff(subcat).GetVolume().Value, alone, alone * 1e-12);
  EXPECT_TRUE(HasMessage(subcat, "[67] Warning: Inflow not allowed - Ignored"));
  EXPECT_EQ(subcat.Inflow->Count(), 0);
  // The upstream area is not carried into the runoff either.
  EXPECT_NEAR(subcat.GetOutflow(1).Area().Total, 10 * SquareFeetPerAcre, 1e-6);
}

TEST_F(RunoffTest, OwnUnitHydrograph) {
  TSubcat& subcat = AddRunoffSubcat("1", 640, 100, 0, 90);
  subcat.SetUHName("Triangle");
  EXPECT_FALSE(subcat.HasOwnUH());  // LocalUH is off
  EXPECT_EQ(subcat.UHNameInUse(), "SCS");
  Project.LocalUH = true;
  Project.Path = RunoffFixtures + "Rainfall/";  // where the triangle lives
  EXPECT_TRUE(subcat.HasOwnUH());
  EXPECT_EQ(subcat.UHNameInUse(), "Triangle");
  EXPECT_DOUBLE_EQ(subcat.UHSCurve(0.5), 0.5);  // half the triangle's volume at its peak
}

// Weighted-Q, split pervious/impervious and the weighted CN give their own depths.
TEST_F(RunoffTest, CurveNumberBuckets) {
  UseStorm("Pulse", 3.0);
  SetSpan(0, 30, 0.05);
  TSubcat& subcat = AddSubcat("1", {TSubArea{5, 98, 0}, TSubArea{5, 61, 0}});
  const auto volumeInches = [&] {
    subcat.Changed(false, true, true);
    return Runoff(subcat).GetVolume().Value / CubicFeetPerAcreInch;
  };
  const auto q = [&](double cn) { return subcat.RunoffDepth(cn, 3 / InchesPerFoot) * 12; };
  const double weightedCN = subcat.AreaTotalsRef().Total.AdjustedCN;
  EXPECT_NEAR(weightedCN, 80, 0.5);  // (98 + 61) / 2, rounded
  EXPECT_NEAR(volumeInches(), 10 * q(weightedCN), 1e-6);
  Project.SetWeightedQ(true);
  EXPECT_NEAR(volumeInches(), 5 * q(98) + 5 * q(61), 1e-6);
  Project.SetSplitCN(true);
  EXPECT_NEAR(volumeInches(), 5 * q(98) + 5 * q(61), 1e-6);
}

TEST_F(RunoffTest, PollutantLoadingUsesTheRunoff) {
  TSubcat& subcat = AddSubcat("1", {TSubArea{6, 98, 0, "Paved", "", "Commercial"},
                                    TSubArea{4, 61, 0, "Lawn", "", ""}});
  Project.SetLoading(true);
  Runoff(subcat);
  ASSERT_EQ(subcat.LandUses().Count(), 2);
  EXPECT_NEAR(subcat.LandUses().Totals.Area, 10 * SquareFeetPerAcre, 1e-6);
  EXPECT_NE(subcat.LandUses().Find("Commercial"), nullptr);
  EXPECT_NE(subcat.LandUses().Find(UndefinedLandUse), nullptr);
  subcat.Changed(false, true, true);
  Runoff(subcat);  // a second run starts from an empty list
  EXPECT_NEAR(subcat.LandUses().Totals.Area, 10 * SquareFeetPerAcre, 1e-6);
}

TEST_F(RunoffTest, WholeProjectCalculates) {
  TCommaLocale comma;
  UseStorm("Pulse", 4.0);
  SetSpan(0, 30, 0.02);
  const double acres[] = {5, 12.5, 40, 3};
  const double cns[] = {98, 74, 61, 85};
  for (int i = 0; i < 4; ++i) AddRunoffSubcat(std::to_string(i + 1), acres[i], cns[i], 0, 10 * (i + 1));
  ASSERT_TRUE(Project.CalculateAll());
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    auto& subcat = static_cast<TSubcat&>(*Project.FindNode(std::to_string(i + 1)));
    EXPECT_TRUE(subcat.Calculated);
    const THydro& runoff = subcat.GetOutflow(1);
    EXPECT_NEAR(runoff.GetVolume().Value,
                subcat.RunoffDepth(cns[i], 4 / InchesPerFoot) * acres[i] * SquareFeetPerAcre, 1e-3);
    EXPECT_NEAR(runoff.Area().Total, acres[i] * SquareFeetPerAcre, 1e-6);
  }
}

}  // namespace
