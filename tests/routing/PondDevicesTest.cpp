// Ponds with the switching and sizing outlet devices: a project file holding every kind opens,
// calculates and saves back unchanged; the routing table holds each device's critical
// elevations; a siphon and a pump keep running down to their break and off levels only under
// dynamic routing, and a pump too fast for the step leaves the pond at the level of what it
// holds; a breach is reported; Stor-Ind sizes a culvert up to its crown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/TestFiles.h"
#include "project/Futils.h"
#include "project/Hydro.h"
#include "project/ProjectFile.h"
#include "project/Sutils.h"
#include "project/Uunits.h"
#include "routing/DevCulvert.h"
#include "routing/DevDelayed.h"
#include "routing/DevExfilt.h"
#include "routing/DevOrifice.h"
#include "routing/DevPump.h"
#include "routing/DevTube.h"
#include "routing/DevWeirs.h"
#include "routing/PondTestHelpers.h"
#include "routing/RoutingTestHelpers.h"

namespace {

const std::string FixtureFile = std::string(PLUVEXIS_FIXTURES) + "/routing/EveryOutlet.pxp";

class PondDevicesTest : public PondFileTest {
protected:
  // A pond of 10,000 sq ft from 100 to 110 ft fed by a source of the series, every 300 s.
  TPond* PondFedBy(const std::vector<double>& inflow) {
    TSourceNode* source = Source("1S");
    source->Values = inflow;
    TPond* pond = NewPond("1P");
    AddCustomStorage(*pond, {100, 110}, {10000, 10000});
    Chain({source, pond});
    return pond;
  }

  // A storm rising to its peak in an hour, falling for two, then dry for the rest of the span.
  std::vector<double> Storm(double peak, double hours) {
    Project.TimeSpanEnd = hours * 3600;
    std::vector<double> flows;
    for (double t = 0; t <= hours * 3600; t += 300)
      flows.push_back(t <= 3600 ? peak * t / 3600 : std::max(0.0, peak * (10800 - t) / 7200));
    return flows;
  }

  template <class TDeviceClass>
  static TDeviceClass& Append(TPond& pond, TDeviceType type) {
    return static_cast<TDeviceClass&>(pond.AppendDevice(static_cast<int>(type)));
  }

  static double LastElevation(const TPond& pond) {
    return pond.Elevation->GetValue(pond.Elevation->Count() - 1);
  }

  // After the storm the pond stands where its switching outlet stopped: exactly at a start (a
  // static table puts the last flowing row there), or, under dynamic routing, at most one step's
  // drawdown (a few hundredths of a foot here) below the break or off level, since the step in
  // which the level passes it still drains.
  static void ExpectSettledAt(const TPond& pond, double level, bool dynamic) {
    const double last = LastElevation(pond);
    if (!dynamic) {
      EXPECT_NEAR(last, level, 1e-6);
      return;
    }
    EXPECT_LE(last, level);
    EXPECT_GT(last, level - 0.15);
  }
};

// Opened from its file as a user has it, calculated by every pond routing method, saved back
// byte for byte.
TEST_F(PondDevicesTest, ProjectFileWithEveryOutletCalculatesAndSavesUnchanged) {
  const std::string original = ReadFileToString(FixtureFile);
  for (TPondMethod method : {TPondMethod::StorInd, TPondMethod::DynStorInd, TPondMethod::SimRoute}) {
    SCOPED_TRACE(PondMethodToStr(method));
    TProject project;
    Open(project, FixtureFile, "EveryOutlet");
    EXPECT_EQ(ProjectFileBytes(project), original) << "as read";
    auto* pond = dynamic_cast<TPond*>(project.FindNode("1P"));
    ASSERT_NE(pond, nullptr);
    ASSERT_EQ(pond->DeviceCount(), 11);
    project.PondMethod = method;
    project.ReachMethod = method == TPondMethod::StorInd ? TReachMethod::StorIndTrans
                          : method == TPondMethod::DynStorInd ? TReachMethod::DynStorInd
                                                              : TReachMethod::SimRoute;
    ASSERT_TRUE(project.CalculateAll()) << LastError();
    for (int outflow : {1, 2}) {
      SCOPED_TRACE(outflow);
      EXPECT_GT(pond->GetOutflow(outflow).GetPeak().Value, 0);
    }
    // A steady 20 cfs from 103 ft: the pond settles where its outlets pass it.
    EXPECT_NEAR(pond->OutflowTotal->GetValue(pond->OutflowTotal->Count() - 1), 20, 0.5);
    project.PondMethod = TPondMethod::StorInd;
    project.ReachMethod = TReachMethod::StorIndTrans;
    EXPECT_EQ(ProjectFileBytes(project), original) << "after calculating";
  }
}

TEST_F(PondDevicesTest, RoutingTableHoldsEachDevicesCriticalElevations) {
  UseRouting(TPondMethod::DynStorInd, TReachMethod::DynStorInd);
  TPond* pond = NewPond("1P");
  AddCustomStorage(*pond, {100, 110}, {10000, 10000});
  pond->ElevIntervals = 10;  // a step of 1 ft
  auto& tube = Append<TDevTube>(*pond, TDeviceType::Tube);
  tube.SetInvert(100.2);
  tube.OrifDiam = 0.5;
  tube.StartElev = 106.3;
  tube.BreakElev = 104.35;
  tube.DischElev = 101.7;
  auto& pump = Append<TDevPump>(*pond, TDeviceType::Pump);
  pump.SetInvert(103.25);
  pump.OffElev = 101.45;
  pump.DischElev = 112.5;
  pump.SetStages({0, 1}, {4.75, 2});
  auto& weir = Append<TDevCustWeir>(*pond, TDeviceType::CustWeir);
  weir.SetInvert(107);
  weir.SetStages({0, 0.6, 1.15}, {1, 2, 2});
  pond->Changed(false, true, true);
  pond->BuildElevTable(false, 0);
  const double step = pond->ElevStep;  // 1.25: the pump's discharge raises the top to 112.5
  EXPECT_DOUBLE_EQ(step, 1.25);
  const std::vector<double> expected = {
      106.3,           // tube start elevation
      106.3 + step,    // ... plus one step
      104.35,          // tube break elevation
      112.5,           // pump discharge elevation
      103.25 + step,   // pump on elevation plus one step
      107.75,          // discharge elevation less the head of the first point
      110.5,           // ... and of the second
      101.45,          // pump off elevation
      107.6,           // custom weir rows above the first
      108.15,
  };
  for (double elevation : expected) {
    SCOPED_TRACE(elevation);
    EXPECT_TRUE(std::any_of(pond->ElevTable.begin(), pond->ElevTable.end(),
                            [elevation](double e) { return std::fabs(e - elevation) < 1e-9; }));
  }
  EXPECT_TRUE(std::is_sorted(pond->ElevTable.begin(), pond->ElevTable.end()));

  UseRouting(TPondMethod::StorInd, TReachMethod::StorIndTrans);
  pond->BuildElevTable(false, 0);
  for (double latchLevel : {104.35, 101.45}) {
    SCOPED_TRACE(latchLevel);
    EXPECT_FALSE(std::any_of(pond->ElevTable.begin(), pond->ElevTable.end(),
                             [latchLevel](double e) { return std::fabs(e - latchLevel) < 1e-9; }))
        << "break and off levels matter to dynamic routing only";
  }
}

// The storm fills the pond above the siphon's start at 104 ft. Under dynamic routing the siphon
// keeps draining down to its break at 102 ft; under Stor-Ind it stops at its start.
TEST_F(PondDevicesTest, SiphonDrawsDownToItsBreakUnderDynamicRoutingOnly) {
  struct Case {
    const char* name;
    TPondMethod pond;
    TReachMethod reach;
    double settles;
  };
  const std::vector<Case> cases = {
      {"Stor-Ind", TPondMethod::StorInd, TReachMethod::StorIndTrans, 104},
      {"Dyn-Stor-Ind", TPondMethod::DynStorInd, TReachMethod::DynStorInd, 102},
      {"Sim-Route", TPondMethod::SimRoute, TReachMethod::SimRoute, 102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project.Nodes.Clear();
    UseRouting(c.pond, c.reach);
    TPond* pond = PondFedBy(Storm(20, 24));
    auto& siphon = Append<TDevTube>(*pond, TDeviceType::Tube);
    siphon.SetInvert(100);
    siphon.OrifDiam = 1;
    siphon.StartElev = 104;
    siphon.BreakElev = 102;
    pond->Changed(false, true, true);
    ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
    EXPECT_GT(pond->PeakElevation(), 104.5);
    ExpectSettledAt(*pond, c.settles, c.pond != TPondMethod::StorInd);
    EXPECT_EQ(pond->SwitchCountAtEnd > 0, c.pond != TPondMethod::StorInd);
  }
}

TEST_F(PondDevicesTest, PumpRunsDownToItsOffElevationUnderDynamicRouting) {
  for (TPondMethod method : {TPondMethod::StorInd, TPondMethod::DynStorInd}) {
    SCOPED_TRACE(PondMethodToStr(method));
    Project.Nodes.Clear();
    UseRouting(method, method == TPondMethod::StorInd ? TReachMethod::StorIndTrans
                                                      : TReachMethod::DynStorInd);
    TPond* pond = PondFedBy(Storm(10, 24));
    auto& pump = Append<TDevPump>(*pond, TDeviceType::Pump);
    pump.SetInvert(104);
    pump.OffElev = 101;
    pump.DischElev = 112;
    pump.SetStages({0, 5, 10}, {20, 15, 5});
    pond->Changed(false, true, true);
    ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
    EXPECT_GT(pond->PeakElevation(), 104);
    const bool dynamic = method != TPondMethod::StorInd;
    ExpectSettledAt(*pond, dynamic ? 101 : 104, dynamic);
  }
}

// A well of 100 sq ft (a foot holds 100 cu ft) with a 10 cfs pump (on at 100.5, off at 100.05)
// and a 0.5 cfs constant outflow, fed a 4 cfs storm: the pump empties the band between its levels
// in seconds, so a step cannot follow it and lets out no more than leaves the well something to
// stand on. Whatever a step lets out, the well stands at the level of what it holds, the
// constant outflow passes its 0.5 cfs whenever the pump runs (the cut falls on the pump), and
// storage indication's books close at every step.
TEST_F(PondDevicesTest, APumpTooFastForTheStepLeavesThePondAtTheLevelOfWhatItHolds) {
  UseRouting(TPondMethod::DynStorInd, TReachMethod::DynStorInd);
  TSourceNode* source = Source("1S");
  source->Values = Storm(4, 6);
  TPond* pond = NewPond("1P");
  AddCustomStorage(*pond, {100, 106}, {100, 100});
  Chain({source, pond});
  auto& pump = Append<TDevPump>(*pond, TDeviceType::Pump);
  pump.SetInvert(100.5);
  pump.OffElev = 100.05;
  pump.DischElev = 105;
  pump.SetStages({0, 5, 10}, {40, 30, 10});  // 10 cfs at a lift below 10 ft
  auto& constant = Append<TDevConstant>(*pond, TDeviceType::Constant);
  constant.SetInvert(100);
  constant.Flow = 0.5;
  constant.Routing = 2;
  pond->Changed(false, true, true);
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();

  const THydro& inflow = *pond->Inflow;
  const THydro& pumped = pond->GetOutflow(1);
  const THydro& steady = pond->GetOutflow(2);
  const double dt = inflow.Dt();
  int cut = 0;
  for (int k = 0; k < pond->Storage->Count(); ++k) {
    SCOPED_TRACE(k);
    const double storage = pond->Storage->GetValue(k);
    EXPECT_NEAR(pond->Elevation->GetValue(k), 100 + storage / 100, 1e-9);
    EXPECT_LE(pumped.GetValue(k), 10 + 1e-9);
    EXPECT_NEAR(pumped.GetValue(k) + steady.GetValue(k), pond->OutflowTotal->GetValue(k), 1e-12);
    EXPECT_LE(steady.GetValue(k), 0.5 + 1e-12);
    if (pumped.GetValue(k) > 0) {
      EXPECT_NEAR(steady.GetValue(k), 0.5, 1e-12);
      if (pumped.GetValue(k) < 10) ++cut;
    }
    if (k == 0) continue;
    const double in = (inflow.GetValue(k - 1) + inflow.GetValue(k)) * dt / 2;
    const double out = (pond->OutflowTotal->GetValue(k - 1) + pond->OutflowTotal->GetValue(k)) * dt / 2;
    EXPECT_NEAR(storage - pond->Storage->GetValue(k - 1), in - out, 1e-9 * in + 1e-9);
  }
  EXPECT_GT(cut, 0) << "the pump ran for part of a step";
}

TEST_F(PondDevicesTest, BreachIsReportedAfterADynamicRun) {
  UseRouting(TPondMethod::DynStorInd, TReachMethod::DynStorInd);
  TPond* pond = PondFedBy(Storm(30, 6));
  auto& breach = Append<TDevBreach>(*pond, TDeviceType::Breach);
  breach.Desc = "Dam";
  breach.SetInvert(103);
  breach.SetRise(3);
  breach.Angle = 90;
  breach.Length = 2;
  breach.StartElev = 105;
  breach.BreachTime = 900;
  pond->Changed(false, true, true);
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  bool reported = false;
  for (int i = 0; i < pond->MessageCount(); ++i)
    reported = reported || pond->GetMessage(i).starts_with("[56] Hint: Dam started at ");
  EXPECT_TRUE(reported);
  EXPECT_LT(LastElevation(*pond), 104) << "the breach drained the pond below its start";
}

// A pond without storage passes what comes in at the level its outlets need, however far above
// them: there is no storage to overtop. A 6 in orifice (C = 0.6) passing 5 cfs needs a head of
// (Q / C A)^2 / 2g = 27.97 ft over its centre, 128.22 ft, which storage indication reaches by
// building its table again over a longer reach each time it has been extended as far again.
TEST_F(PondDevicesTest, APondWithoutStorageRisesAsHighAsItsOutletsNeed) {
  UseRouting(TPondMethod::StorInd, TReachMethod::StorIndTrans);
  Project.TimeSpanEnd = 3600;
  TSourceNode* source = Source("1S");
  source->Values.assign(13, 5);
  TPond* pond = NewPond("1P");
  auto& orifice = Append<TDevOrifice>(*pond, TDeviceType::Orifice);
  orifice.SetInvert(100);
  orifice.Opening.Diam = 0.5;
  orifice.C = 0.6;
  pond->Changed(false, true, true);
  Chain({source, pond});
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  const double area = 3.14159265358979 * 0.25 * 0.25;
  const double head = std::pow(5 / (0.6 * area), 2) / (2 * 32.174);
  // The table's rows lie a hundredth of its reach apart: within a tenth of a foot.
  EXPECT_NEAR(LastElevation(*pond), 100.25 + head, 0.1);
}

// A delayed gate moves on the run's time line, which only the dynamic methods follow: Stor-Ind
// leaves it closed, and the pond keeps what the gate would have let go. The pond says so, with
// the time Dyn-Stor-Ind starts to open it, where the level reaches the trigger in time.
TEST_F(PondDevicesTest, ADelayedValveThatStorIndLeavesClosedIsSaid) {
  struct TRun {
    std::string NotOperated;  // what follows "[60] Warning: "
    std::string Started;      // what follows "[56] Hint: "
    double EndStorage = 0;    // cu ft
    double Peak = 0;          // ft
  };
  const auto run = [this](TPondMethod method, double trigger) {
    TProject project;
    Open(project, std::string(PLUVEXIS_FIXTURES) + "/routing/DelayedValvePond.pxp",
         "DelayedValvePond");
    project.PondMethod = method;
    project.ReachMethod =
        method == TPondMethod::StorInd ? TReachMethod::StorIndTrans : TReachMethod::DynStorInd;
    auto* pond = dynamic_cast<TPond*>(project.FindNode("1P"));
    EXPECT_NE(pond, nullptr);
    TRun result;
    if (!pond) return result;
    if (trigger != 0) static_cast<TDevDelayed&>(*pond->GetDevice(0)).Trigger = trigger;
    EXPECT_TRUE(project.CalculateAll()) << LastError();
    for (int i = 0; i < pond->MessageCount(); ++i) {
      const std::string& text = pond->GetMessage(i);
      if (text.starts_with("[60] Warning: ")) result.NotOperated = text.substr(14);
      if (text.starts_with("[56] Hint: ")) result.Started = text.substr(11);
    }
    result.EndStorage = pond->Storage->GetValue(pond->Storage->Count() - 1);
    result.Peak = pond->PeakElevation();
    return result;
  };
  // 3 in on CN 85: S = 1.765 in, Q = (3 - 0.353)^2 / (3 + 1.412) = 1.588 in over 20 ac (TR-55
  // eq. 2-3), which the closed pond holds: 115,300 cu ft, 2.88 ft deep on 40,000 sq ft.
  const double runoff = 1.588 / 12 * 871200;

  const TRun closed = run(TPondMethod::StorInd, 0);
  const std::string said = "Valve not operated: Stor-Ind holds it closed (Dyn-Stor-Ind opens it at ";
  ASSERT_TRUE(closed.NotOperated.starts_with(said)) << closed.NotOperated;
  // The runoff depth to three decimals: within half a percent.
  EXPECT_NEAR(closed.EndStorage, runoff, 0.005 * runoff) << "the closed valve lets nothing go";

  const TRun dynamic = run(TPondMethod::DynStorInd, 0);
  EXPECT_EQ(dynamic.NotOperated, "");
  ASSERT_TRUE(dynamic.Started.starts_with("Valve started at ")) << dynamic.Started;
  EXPECT_EQ(closed.NotOperated.substr(said.size()),
            dynamic.Started.substr(17, dynamic.Started.find("  WSE=") - 17) + ")")
      << "the time the dynamic run opened it";
  EXPECT_LT(dynamic.EndStorage, 0.1 * runoff) << "the valve drained the pond";

  // A trigger the level never reaches leaves the gate closed under every method: nothing to say.
  const TRun untriggered = run(TPondMethod::StorInd, 103.5);
  EXPECT_GT(untriggered.Peak, 102.5);
  EXPECT_EQ(untriggered.NotOperated, "");
}

// A breach and a flow match device act on the run's time line too: Stor-Ind's one rating takes
// the breach whole above its start elevation (and shut below), never starts one the clock starts,
// and passes a flow match device's whole capacity. Each is said where it acted otherwise, under
// Stor-Ind alone.
TEST_F(PondDevicesTest, ABreachOrFlowMatchThatStorIndCannotOperateIsSaid) {
  const std::string fixture = ReadTestFile(std::string(PLUVEXIS_FIXTURES) + "/routing/DelayedValvePond.pxp");
  const std::string valve = fixture.substr(fixture.find("[DEVICE]"), fixture.find("[DEVICE]", fixture.find("[DEVICE]") + 1) -
                                                                        fixture.find("[DEVICE]"));
  const auto notOperated = [&](const std::string& device, TPondMethod method) {
    std::string text = fixture;
    text.replace(text.find(valve), valve.size(), device);
    TProject project;
    LoadProjectFromFileBytes(project, "Timed.pxp", text, lmSkipDuplicates, lsAllSections);
    project.PondMethod = method;
    project.ReachMethod = method == TPondMethod::StorInd ? TReachMethod::StorIndTrans : TReachMethod::DynStorInd;
    EXPECT_TRUE(project.CalculateAll()) << LastError();
    std::string said;
    if (TNode* pond = project.FindNode("1P"))
      for (int i = 0; i < pond->MessageCount(); ++i)
        if (pond->GetMessage(i).starts_with("[60] Warning: ")) said += pond->GetMessage(i).substr(14);
    return said;
  };
  const std::string orifice = "Invert=100\r\nRouting=Primary\r\n";
  struct TCase {
    const char* Name;
    std::string Device;
    std::string Said;  // under Stor-Ind
  };
  const TCase cases[] = {
      {"a breach the water starts",
       "[DEVICE]\r\nType=Breach\r\nDesc=Breach\r\n" + orifice + "Rise=3\r\nAngle=90\r\nStartElev=101\r\nBreachTime=1800\r\n",
       "Breach not formed over time: Stor-Ind takes it whole whenever the water stands above 101.00' and closed "
       "below (Dyn-Stor-Ind forms it and keeps it open)"},
      {"a breach the clock starts",
       "[DEVICE]\r\nType=Breach\r\nDesc=Breach\r\n" + orifice + "Rise=3\r\nAngle=90\r\nStartTime=54000\r\nBreachTime=1800\r\n",
       "Breach not operated: Stor-Ind has no time line to start it on (Dyn-Stor-Ind starts it at 15.00 hrs)"},
      {"a breach the water never reaches", 
       "[DEVICE]\r\nType=Breach\r\nDesc=Breach\r\n" + orifice + "Rise=3\r\nAngle=90\r\nStartElev=104.5\r\nBreachTime=1800\r\n",
       ""},
      {"a flow match device",
       "[DEVICE]\r\nType=FlowMatch\r\nDesc=Match\r\n" + orifice + "MatchNode=1S\r\nMatchOutflow=Runoff\r\nDiam=1\r\n",
       "Match not matched: Stor-Ind has no time line to follow 1S's Runoff on, and passes the opening's "
       "whole capacity (Dyn-Stor-Ind matches it)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(notOperated(c.Device, TPondMethod::StorInd), c.Said);
    EXPECT_EQ(notOperated(c.Device, TPondMethod::DynStorInd), "");
  }
}

// ---- Automatic culvert sizing ----

class CulvertSizingTest : public PondDevicesTest {
protected:
  CulvertSizingTest() {
    Project.Sizing.Increase = true;
    Project.Sizing.Decrease = false;
    Project.Sizing.PondCulverts = true;
    Project.SizeStep = 0.5;  // 6 in
    Project.SizeMin = 1;
    Project.SizeMax = 4;
  }

  // A pond with a 12 in culvert at 100 ft, under a storm (peak inflow, cfs) that a 12 in pipe
  // cannot pass.
  TPond* PondWithCulvert(double peakInflow = 40) {
    TPond* pond = PondFedBy(Storm(peakInflow, 12));
    auto& culvert = Append<TDevCulvert>(*pond, TDeviceType::Culvert);
    culvert.Barrel.SetShape(Round(1));
    culvert.Barrel.SetInvert(100);
    culvert.Barrel.SetOutletInvert(99.5);
    culvert.Barrel.SetLength(50);
    culvert.Barrel.SetMannings({0.013, ""});
    culvert.Barrel.SetKe(0.5);
    pond->Changed(false, true, true);
    return pond;
  }

  static TDevCulvert& CulvertOf(TPond& pond) { return static_cast<TDevCulvert&>(*pond.GetDevice(0)); }

  std::vector<std::string> Hints(const TPond& pond) const {
    std::vector<std::string> hints;
    for (int i = 0; i < pond.MessageCount(); ++i)
      if (pond.GetMessage(i).starts_with("[59]")) hints.push_back(pond.GetMessage(i));
    return hints;
  }

  // The peak of the pond with its culvert one size smaller and sizing off.
  double PeakOneSizeSmaller(TPond& pond) {
    Project.Sizing.PondCulverts = false;
    TPipeShape smaller = CulvertOf(pond).Barrel.Shape;
    smaller.Diam -= Project.SizeStep;
    CulvertOf(pond).Barrel.SetShape(smaller);
    pond.Changed(false, true, true);
    EXPECT_TRUE(pond.EnsureCalculated()) << LastError();
    return pond.PeakElevation();
  }
};

TEST_F(CulvertSizingTest, GrowsUntilThePeakStaysBelowTheCrown) {
  TPond* pond = PondWithCulvert();
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  TDevCulvert& culvert = CulvertOf(*pond);
  const double diameter = culvert.Barrel.Shape.Diam;
  EXPECT_GT(diameter, 1);
  EXPECT_LT(diameter, 4);
  EXPECT_LE(pond->PeakElevation(), culvert.TopElevation());
  const std::string size = Project.GetUnit("Diam").FormatValue(diameter, true);
  EXPECT_EQ(Hints(*pond), std::vector<std::string>{"[59] Hint: Culvert outlet resized to " + size});
  EXPECT_TRUE(Project.Modified) << "the new size is the user's to save";
  const double crownSmaller = 100 + diameter - Project.SizeStep;
  EXPECT_GT(PeakOneSizeSmaller(*pond), crownSmaller) << "one size smaller would not do";
}

// Twice the storm: 432,000 cu ft against 100,000 of storage, of which the 12 in pipe, passing
// some 17 cfs under 20 ft of head (0.6 x 0.785 sq ft x (64.4 x 19.5 ft)^0.5), lets out too little
// to keep the pond within its table: at that size it is refused as overtopped. Sizing goes on to
// the next size, as a pipe too small by far is as much too small as one that peaks just above
// its crown.
TEST_F(CulvertSizingTest, GrowsThroughASizeThatOvertopsThePond) {
  TPond* pond = PondWithCulvert(80);
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  TDevCulvert& culvert = CulvertOf(*pond);
  const double diameter = culvert.Barrel.Shape.Diam;
  EXPECT_GT(diameter, 1.5);
  EXPECT_LE(pond->PeakElevation(), culvert.TopElevation());
  EXPECT_EQ(Hints(*pond), std::vector<std::string>{"[59] Hint: Culvert outlet resized to " +
                                                   Project.GetUnit("Diam").FormatValue(diameter, true)});
  EXPECT_GT(PeakOneSizeSmaller(*pond), 100 + diameter - Project.SizeStep);
}

TEST_F(CulvertSizingTest, LargestSizeIsMarkedAsTheLimit) {
  Project.SizeMax = 1.5;
  TPond* pond = PondWithCulvert();
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  EXPECT_EQ(CulvertOf(*pond).Barrel.Shape.Diam, 1.5);
  EXPECT_GT(pond->PeakElevation(), CulvertOf(*pond).TopElevation());
  const std::string size = Project.GetUnit("Diam").FormatValue(1.5, true);
  EXPECT_EQ(Hints(*pond),
            std::vector<std::string>{"[59] Hint: Culvert outlet resized to " + size + " LIMIT"});
}

TEST_F(CulvertSizingTest, ShrinksToTheSmallestSizeThatKeepsThePeakDown) {
  Project.Sizing.Increase = false;
  Project.Sizing.Decrease = true;
  TPond* pond = PondWithCulvert();
  TPipeShape large = Round(4);
  CulvertOf(*pond).Barrel.SetShape(large);
  pond->Changed(false, true, true);
  ASSERT_TRUE(pond->EnsureCalculated()) << LastError();
  const double diameter = CulvertOf(*pond).Barrel.Shape.Diam;
  EXPECT_LT(diameter, 4);
  EXPECT_LE(pond->PeakElevation(), CulvertOf(*pond).TopElevation())
      << "a size that went too far is taken back";
  EXPECT_GT(PeakOneSizeSmaller(*pond), 100 + diameter - Project.SizeStep);
}

TEST_F(CulvertSizingTest, OnlyAQualifyingLoneCulvertIsSized) {
  TPond* pond = PondWithCulvert();
  EXPECT_EQ(pond->AutoSizeCulvert(), &CulvertOf(*pond));
  struct Case {
    const char* name;
    std::function<void(TPond&)> change;
  };
  const std::vector<Case> cases = {
      {"locked pond", [](TPond& p) { p.Locked = true; }},
      {"pond culverts not chosen", [this](TPond&) { Project.Sizing.PondCulverts = false; }},
      {"neither direction",
       [this](TPond&) { Project.Sizing.Increase = Project.Sizing.Decrease = false; }},
      {"a second culvert", [](TPond& p) { p.AppendDevice(static_cast<int>(TDeviceType::Culvert)); }},
      {"routed into another device",
       [](TPond& p) {
         p.AppendDevice(static_cast<int>(TDeviceType::Orifice));
         p.GetDevice(0)->Routing = -2;
       }},
      {"fed by another device",
       [](TPond& p) { p.AppendDevice(static_cast<int>(TDeviceType::Orifice)).Routing = -1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project.Nodes.Clear();
    Project.Sizing = TSizingOptions{};
    Project.Sizing.PondCulverts = true;
    TPond* p = PondWithCulvert();
    c.change(*p);
    EXPECT_EQ(p->AutoSizeCulvert(), nullptr);
  }
  Project.Nodes.Clear();
  Project.Sizing.PondCulverts = false;
  Project.Sizing.CatchBasinCulverts = true;
  TPond* basin = NewPond("2P");
  auto& culvert = Append<TDevCulvert>(*basin, TDeviceType::Culvert);
  EXPECT_EQ(basin->AutoSizeCulvert(), &culvert) << "a catch basin with its option";
  culvert.DischMult = 0;
  EXPECT_EQ(basin->AutoSizeCulvert(), nullptr) << "a culvert switched off";
}

}  // namespace
