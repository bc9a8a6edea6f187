// The calculation driver: ordering and loops, static, dynamic and simultaneous stepping, inflow
// sums and areas, failures that leave the whole run uncalculated, and the routing warnings.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <functional>
#include <map>
#include <thread>

#include "../../bench/NetworkSupport.h"
#include "TestNodes.h"
#include "platform/EndSignals.h"
#include "platform/HeapPages.h"
#include "platform/Services.h"
#include "platform/TempStoreFolder.h"
#include "platform/WorkStop.h"
#include "platform/TestFiles.h"
#include "project/CalcApart.h"
#include "project/Hydro.h"
#include "project/Mesg.h"
#include "routing/Pond.h"
#include "runoff/RunoffReplay.h"

namespace {

class CalcDriverTest : public NodeProjectTest {
protected:
  std::vector<double> Ordinates(const THydro& hydro) const { return hydro.Values(); }

  // 1L -> 2L -> 1L.
  std::pair<TPassNode*, TPassNode*> MakeLoop() {
    TPassNode* a = Pass("1L");
    TPassNode* b = Pass("2L");
    a->SetOutflow(1, "2L");
    b->SetOutflow(1, "1L");
    return {a, b};
  }
};

TEST_F(CalcDriverTest, StaticChainSumsInflows) {
  TSourceNode* a = Source("1S");
  TSourceNode* b = Source("2S");
  TPassNode* c = Pass("3L");
  TPassNode* d = Pass("4L");
  a->Values = {0, 1, 2, 1, 0};
  b->Values = {0, 10, 20, 10, 0};
  Chain({a, c, d});
  b->SetOutflow(1, "3L");

  ASSERT_TRUE(d->EnsureCalculated());
  EXPECT_TRUE(Dialogs.Requests.empty());
  for (TNode* node : Project.Nodes) EXPECT_TRUE(node->Calculated) << node->Number;
  EXPECT_EQ(Ordinates(*c->Inflow), (std::vector<double>{0, 11, 22, 11, 0}));
  EXPECT_EQ(Ordinates(*d->Inflow), (std::vector<double>{0, 11, 22, 11, 0}));
  EXPECT_EQ(c->CalculateCalls, 1);  // one call per node in a static run
  EXPECT_TRUE(d->CalcOrder.empty());

  // Already calculated: nothing runs again.
  ASSERT_TRUE(d->EnsureCalculated());
  EXPECT_EQ(c->CalculateCalls, 1);
}

TEST_F(CalcDriverTest, LoopIsIllegalUnderStorInd) {
  auto [a, b] = MakeLoop();

  EXPECT_FALSE(b->EnsureCalculated());
  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  EXPECT_NE(Dialogs.Requests[0].Text.find("Illegal loop involving Link 2L"), std::string::npos)
      << Dialogs.Requests[0].Text;
  EXPECT_EQ(Dialogs.Requests[0].HelpContext, 9520);
  EXPECT_EQ(a->CalculateCalls + b->CalculateCalls, 0);
  EXPECT_FALSE(a->Calculated);
  EXPECT_FALSE(b->Calculated);
}

TEST_F(CalcDriverTest, LoopRunsUnderSimRoute) {
  UseRouting(TPondMethod::SimRoute, TReachMethod::SimRoute);
  auto [a, b] = MakeLoop();
  EXPECT_TRUE(b->EnsureCalculated());
  EXPECT_TRUE(Dialogs.Requests.empty());
  EXPECT_TRUE(a->Calculated);
  EXPECT_TRUE(b->Calculated);
}

TEST_F(CalcDriverTest, SimRouteLagsEveryInflowByOneStep) {
  UseRouting(TPondMethod::SimRoute, TReachMethod::SimRoute);
  TSourceNode* source = Source("1S");
  TPassNode* pass = Pass("2L");
  source->Values = {1, 2, 3, 4, 5};
  Chain({source, pass});
  ASSERT_TRUE(pass->EnsureCalculated());
  // At step k the node has the inflow ordinate of step k - 1, formed from the source's outflow
  // of that step; step 0 has none. The last inflow ordinate is formed on the final call: the
  // source's last outflow reaches the node, which would let it out a step later.
  EXPECT_EQ(Ordinates(pass->GetOutflow(1)), (std::vector<double>{0, 1, 2, 3, 4}));
  EXPECT_EQ(Ordinates(*pass->Inflow), (std::vector<double>{1, 2, 3, 4, 5}));
  EXPECT_EQ(source->CalculateCalls, 5);
}

TEST_F(CalcDriverTest, DynamicStepsTakeTheSameStep) {
  UseRouting(TPondMethod::DynStorInd, TReachMethod::DynStorInd);
  Project.SubIntervals = 2;
  TSourceNode* source = Source("1S");
  TPassNode* pass = Pass("2L");
  source->Values = {1, 2, 3, 4, 5};
  Chain({source, pass});
  ASSERT_TRUE(pass->EnsureCalculated());
  EXPECT_EQ(Ordinates(*pass->Inflow), (std::vector<double>{1, 2, 3, 4, 5}));
  EXPECT_EQ(Ordinates(pass->GetOutflow(1)), (std::vector<double>{1, 2, 3, 4, 5}));
  EXPECT_EQ(pass->CalculateCalls, 10);  // five steps of two sub-intervals
}

// A step's inflow ordinate is the sum of the upstream outflows at its time, added in the order of
// the node's inflows (0 + the first + the second ...) to the bit, whether they run with it, were
// calculated before it, or were calculated on a time base of their own; and the inflow's peak
// read on the node's last call, and after the run, is the peak of the inflow the run leaves.
TEST_F(CalcDriverTest, StepsSumTheUpstreamOutflowsInTheirOrderToTheBit) {
  struct Case {
    const char* name;
    TPondMethod pond;
    TReachMethod reach;
    int32_t subIntervals;  // Sim-Route takes one a step
    bool lastBefore;       // 3S is calculated before the run
    double runStep;        // s; 3S's own is 60 s
  };
  const Case cases[] = {
      {"Dyn-Stor-Ind, all in the run", TPondMethod::DynStorInd, TReachMethod::DynStorInd, 1,
       false, 60},
      {"Dyn-Stor-Ind, one calculated before", TPondMethod::DynStorInd, TReachMethod::DynStorInd,
       2, true, 60},
      {"Dyn-Stor-Ind, one on a time base of its own", TPondMethod::DynStorInd,
       TReachMethod::DynStorInd, 1, true, 30},
      {"Sim-Route, all in the run", TPondMethod::SimRoute, TReachMethod::SimRoute, 1, false, 60},
      {"Sim-Route, one calculated before", TPondMethod::SimRoute, TReachMethod::SimRoute, 1,
       true, 60},
      {"Sim-Route, one on a time base of its own", TPondMethod::SimRoute, TReachMethod::SimRoute,
       1, true, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project.Nodes.Clear();
    Project.TimeInc = 60;
    Project.SubIntervals = c.subIntervals;
    UseRouting(c.pond, c.reach);
    // Ordinates far apart in size: added in another order, the small ones are lost or kept.
    TSourceNode* large = Source("1S");
    TSourceNode* small = Source("2S");
    TSourceNode* back = Source("3S");
    TPassNode* sum = Pass("4L");
    large->Values = {1e16, 3e16, 1e16, 2e16, 1e16};
    small->Values = {1, 3, 1, 5, 1};
    back->Values = {-1e16 + 2, -3e16 + 4, -1e16 + 2, -2e16 + 4, -1e16 + 2};
    sum->ReadsInflowPeak = true;
    for (TNode* node : {static_cast<TNode*>(large), static_cast<TNode*>(small),
                        static_cast<TNode*>(back)})
      node->SetOutflow(1, sum->Number);
    if (c.lastBefore) {
      ASSERT_TRUE(back->EnsureCalculated());
    }
    Project.TimeInc = c.runStep;  // 3S keeps what it was calculated on
    ASSERT_TRUE(sum->EnsureCalculated()) << Dialogs.Requests.back().Text;

    const THydro& inflow = *sum->Inflow;
    ASSERT_EQ(inflow.Count(), Project.NumSteps());
    ASSERT_EQ(sum->InflowList.size(), 3u);
    for (int32_t k = 0; k < inflow.Count(); ++k) {
      double expected = 0;
      for (const TFlowItem& item : sum->InflowList)
        expected += item.Node->GetOutflow(item.Outflow).ValueAt(inflow.TimeAt(k));
      EXPECT_TRUE(SameBits(inflow.GetValue(k), expected))
          << "ordinate " << k << ": " << inflow.GetValue(k) << " for " << expected;
    }
    THydro full("written out");
    full.SetT0(inflow.T0());
    full.SetDt(inflow.Dt());
    full.SetValues(inflow.Values());
    ASSERT_EQ(sum->InflowPeaksRead.size(), 2u);
    EXPECT_EQ(sum->InflowPeaksRead.back(), full.GetPeak().Value);
    EXPECT_EQ(inflow.GetPeak().Value, full.GetPeak().Value);
  }
}

// A node that does nothing between a run's first call and its last (a subcatchment works its
// whole runoff out on the first) is called on those two alone, whether the run is its own or
// takes in nodes downstream, which read what it lets out at every step.
TEST_F(CalcDriverTest, ANodeIdleBetweenTheEndsIsCalledOnThemAlone) {
  struct Case {
    const char* name;
    TPondMethod pond;
    TReachMethod reach;
    bool downstream;  // the run is the downstream node's
    int calls;        // of the node downstream
  };
  // Eleven steps, of two sub-intervals each under Dyn-Stor-Ind (Sim-Route takes one a step).
  const Case cases[] = {
      {"Dyn-Stor-Ind, alone", TPondMethod::DynStorInd, TReachMethod::DynStorInd, false, 0},
      {"Dyn-Stor-Ind, with a node downstream", TPondMethod::DynStorInd, TReachMethod::DynStorInd,
       true, 22},
      {"Sim-Route, alone", TPondMethod::SimRoute, TReachMethod::SimRoute, false, 0},
      {"Sim-Route, with a node downstream", TPondMethod::SimRoute, TReachMethod::SimRoute, true,
       11},
  };
  const std::vector<double> values = {0, 2, 4, 3, 2, 1, 0.5, 0.25, 0, 0, 0};
  Project.TimeSpanEnd = 600;
  Project.SubIntervals = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project.Nodes.Clear();
    UseRouting(c.pond, c.reach);
    TSourceNode* source = Source("1S");
    source->Values = values;
    source->WholeOnFirstCall = true;
    TPassNode* pass = Pass("2L");
    Chain({source, pass});
    TNode* run = c.downstream ? static_cast<TNode*>(pass) : source;
    ASSERT_TRUE(run->EnsureCalculated()) << Dialogs.Requests.back().Text;
    EXPECT_TRUE(source->Calculated);
    EXPECT_EQ(source->CalculateCalls, 2);
    EXPECT_EQ(Ordinates(source->GetOutflow(1)), values);
    EXPECT_EQ(pass->CalculateCalls, c.calls);
    if (c.downstream) {
      EXPECT_EQ(Ordinates(*pass->Inflow), values);
    }
  }
}

TEST_F(CalcDriverTest, FailureLeavesTheWholeRunUncalculatedWithOneMessage) {
  struct Mode {
    const char* name;
    TPondMethod pond;
    TReachMethod reach;
  };
  for (const Mode& mode : {Mode{"static", TPondMethod::StorInd, TReachMethod::StorInd},
                           Mode{"dynamic", TPondMethod::DynStorInd, TReachMethod::DynStorInd},
                           Mode{"simultaneous", TPondMethod::SimRoute, TReachMethod::SimRoute}}) {
    SCOPED_TRACE(mode.name);
    Project.Nodes.Clear();
    Dialogs.Requests.clear();
    UseRouting(mode.pond, mode.reach);
    TSourceNode* first = Source("1S");
    TPassNode* second = Pass("2L");
    TPassNode* third = Pass("3L");
    TPassNode* fourth = Pass("4L");
    TPassNode* fifth = Pass("5L");
    third->FailAtStep = 2;
    Chain({first, second, third, fourth, fifth});

    EXPECT_FALSE(fifth->EnsureCalculated());
    for (TNode* node : Project.Nodes) EXPECT_FALSE(node->Calculated) << node->Number;
    ASSERT_EQ(Dialogs.Requests.size(), 1u);
    EXPECT_NE(Dialogs.Requests[0].Text.find("Link 3L failed on purpose"), std::string::npos)
        << Dialogs.Requests[0].Text;
    EXPECT_EQ(Dialogs.Requests[0].HelpContext, 9123);
    EXPECT_EQ(Dialogs.Requests[0].Kind, mtError);

    // Placed in the failed run, every node is ordered afresh by the next one.
    third->FailAtStep.reset();
    EXPECT_TRUE(fifth->EnsureCalculated()) << Dialogs.Requests.back().Text;
    for (TNode* node : Project.Nodes) EXPECT_TRUE(node->Calculated) << node->Number;
  }
}

TEST_F(CalcDriverTest, ARunAfterABrokenLoopOrdersItsNodesAfresh) {
  auto [a, b] = MakeLoop();
  EXPECT_FALSE(b->EnsureCalculated());
  a->SetOutflow(1, {});
  TSourceNode* source = Source("3S");
  source->SetOutflow(1, "1L");
  // 3S and 2L now route into 1L, which routes nowhere.
  EXPECT_TRUE(a->EnsureCalculated()) << Dialogs.Requests.back().Text;
  EXPECT_TRUE(b->Calculated);
  EXPECT_TRUE(source->Calculated);
  EXPECT_EQ(b->Inflow->Count(), 0) << "nothing routes into 2L any more";
  EXPECT_EQ(Ordinates(a->GetOutflow(1)), Ordinates(source->GetOutflow(1)));
}

TEST_F(CalcDriverTest, CountsOfCalculableAndCalculatedNodesFollowTheRuns) {
  TSourceNode* source = Source("1S");
  TPassNode* pass = Pass("2L");
  Project.CreateNode(ntText, "3T");
  Chain({source, pass});
  EXPECT_EQ(Project.NodeCount(true), 2);
  EXPECT_EQ(Project.NodeCount(false), 3);
  EXPECT_EQ(Project.CalculatedCount(), 0);
  ASSERT_TRUE(pass->EnsureCalculated());
  EXPECT_EQ(Project.CalculatedCount(), 2);
  source->Changed(false, true, true);  // invalidates 2L downstream as well
  EXPECT_EQ(Project.CalculatedCount(), 0);
  ASSERT_TRUE(source->EnsureCalculated());
  EXPECT_EQ(Project.CalculatedCount(), 1);
  Project.Nodes.Delete(source);
  EXPECT_EQ(Project.CalculatedCount(), 0);
  EXPECT_EQ(Project.NodeCount(true), 1);
}

TEST_F(CalcDriverTest, NodesCalculatedBeforeARunSurviveItsFailure) {
  TSourceNode* source = Source("1S");
  TPassNode* pass = Pass("2L");
  Chain({source, pass});
  ASSERT_TRUE(source->EnsureCalculated());
  pass->FailAtStep = 0;
  EXPECT_FALSE(pass->EnsureCalculated());
  EXPECT_TRUE(source->Calculated);
  EXPECT_FALSE(pass->Calculated);
}

TEST_F(CalcDriverTest, TimeSpanErrorsStopTheRunBeforeAnyNode) {
  TSourceNode* source = Source("1S");
  Project.TimeInc = 0;
  EXPECT_FALSE(source->EnsureCalculated());
  ASSERT_EQ(Dialogs.Requests.size(), 1u);
  EXPECT_NE(Dialogs.Requests[0].Text.find("Invalid dt"), std::string::npos);
  EXPECT_EQ(source->CalculateCalls, 0);

  Project.TimeInc = 60;
  UseRouting(TPondMethod::DynStorInd, TReachMethod::StorIndTrans);
  EXPECT_FALSE(source->EnsureCalculated());
  ASSERT_EQ(Dialogs.Requests.size(), 2u);
  EXPECT_NE(Dialogs.Requests[1].Text.find("Incompatible routing methods"), std::string::npos);
}

TEST_F(CalcDriverTest, AreasAreCarriedAndSplit) {
  struct Case {
    const char* name;
    double areaMult;
    bool secondary;
    double primaryArea;
    double secondaryArea;
  };
  const Case cases[] = {
      {"a quarter on the primary", 0.25, true, 25, 75},
      {"no secondary keeps all", 0.25, false, 100, 0},
      {"multiplier 1 keeps all", 1.0, true, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project.Nodes.Clear();
    TSourceNode* source = Source("1S");
    TPassNode* pass = Pass("2L");
    TPassNode* below = Pass("3L");
    source->OwnArea = MakeHydroArea(0.4, 100);
    Chain({source, pass});
    pass->UsesSecondary = c.secondary;
    if (c.secondary) pass->SetOutflow(2, "3L");
    pass->SetAreaMult(c.areaMult);
    ASSERT_TRUE(pass->EnsureCalculated());
    ASSERT_TRUE(below->EnsureCalculated());
    EXPECT_DOUBLE_EQ(pass->Inflow->Area().Total, 100);
    EXPECT_DOUBLE_EQ(pass->GetOutflow(1).Area().Total, c.primaryArea);
    EXPECT_DOUBLE_EQ(pass->GetOutflow(1).Area().Impervious, 0.4 * c.primaryArea);
    EXPECT_DOUBLE_EQ(pass->GetOutflow(2).Area().Total, c.secondaryArea);
  }
}

TEST_F(CalcDriverTest, UnknownAreaIsContagious) {
  TSourceNode* source = Source("1S");
  TSourceNode* unknown = Source("2S");
  TPassNode* pass = Pass("3L");
  TPassNode* below = Pass("4L");
  source->OwnArea = MakeHydroArea(0, 50);
  unknown->OwnArea = THydroArea{-1, 0, 0};
  Chain({source, pass, below});
  unknown->SetOutflow(1, "3L");
  ASSERT_TRUE(below->EnsureCalculated());
  EXPECT_TRUE(pass->Inflow->Area().IsUnknown());
  EXPECT_TRUE(below->Inflow->Area().IsUnknown());
}

TEST_F(CalcDriverTest, RoutingWarningsByMode) {
  struct Case {
    const char* name;
    TPondMethod pond;
    const char* oscillation;
  };
  const Case cases[] = {
      {"static", TPondMethod::StorInd,
       "[85] Warning: Oscillations may require smaller dt or Finer Routing (severity=3)"},
      {"simultaneous", TPondMethod::SimRoute,
       "[86] Warning: Oscillations may require smaller dt (severity=3)"},
      {"dynamic", TPondMethod::DynStorInd,
       "[87] Warning: Oscillations may require smaller dt or Finer Routing (severity=3)"},
  };
  TPassNode* node = Pass("1L");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project.PondMethod = c.pond;
    node->AddMessage("");
    node->WarnOscillations(4, 4.4);  // severity 0: nothing
    node->WarnOscillations(4, 7.2);
    ASSERT_EQ(node->MessageCount(), 1);
    EXPECT_EQ(node->GetMessage(0), c.oscillation);
  }
}

TEST_F(CalcDriverTest, NetFlowsKeepOnlyTheNetFlowBetweenTwoNodes) {
  UseRouting(TPondMethod::SimRoute, TReachMethod::SimRoute);
  Project.NetFlows = true;
  TSourceNode* a = Source("1S");
  TSourceNode* b = Source("2S");
  a->Values = {3};
  b->Values = {1};
  a->SetOutflow(1, "2S");
  b->SetOutflow(1, "1S");
  ASSERT_TRUE(b->EnsureCalculated());
  // Each pair of opposite flows nets out: 3 one way and 1 back leave 2 and 0.
  EXPECT_EQ(a->GetOutflow(1).GetValue(4), 2);
  EXPECT_EQ(b->GetOutflow(1).GetValue(4), 0);
}

TEST_F(CalcDriverTest, RunPostsItsNotesAndTheTimeSpanHintOnce) {
  TRecordingMesgWindow window;
  TMesgWindowScope scope(window);
  TSourceNode* source = Source("1S");
  TPassNode* pass = Pass("2L");
  source->Values = {0, 1, 2, 2, 2};  // never returns to zero: volumes are not complete
  Chain({source, pass});
  ASSERT_TRUE(pass->EnsureCalculated());
  EXPECT_EQ(window.Texts(), (std::vector<std::string>{
                                "[28] Note: Updating Subcat 1S: (new Subcat)",
                                "[37] Hint: Longer time span advised for full volumes",
                                "[28] Note: Updating Link 2L: (new Link)"}));
  EXPECT_FALSE(window.Progress.empty());
  EXPECT_EQ(window.Progress.back(), MesgProgressMax);

  // Already calculated: the window is not touched.
  const std::size_t lines = window.Lines.size();
  const int resets = window.ResetCount;
  ASSERT_TRUE(pass->EnsureCalculated());
  EXPECT_EQ(window.Lines.size(), lines);
  EXPECT_EQ(window.ResetCount, resets);
}

TEST_F(CalcDriverTest, PendingMessagesStartAFreshList) {
  TRecordingMesgWindow window;
  TMesgWindowScope scope(window);
  ShowCalcMessage("[99] Note: left over", &Project, nullptr, "Current", false);
  TSourceNode* source = Source("1S");
  source->Values = {0, 1, 0};
  Settings().DataFolder = std::string(PLUVEXIS_DATA) + "/";  // the notes format with units
  Project.SetReportUnits("English");
  Project.MessagesPending = true;
  ASSERT_TRUE(source->EnsureCalculated());
  EXPECT_FALSE(Project.MessagesPending);
  // The fresh list opens with the calculation notes, time span first.
  const std::vector<std::string> texts = window.Texts();
  ASSERT_GT(texts.size(), 1u);
  EXPECT_EQ(texts.front().substr(0, 4), "[13]");
  EXPECT_EQ(texts.back(), "[28] Note: Updating Subcat 1S: (new Subcat)");
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "[99] Note: left over"), 0);
}

TEST_F(CalcDriverTest, StageUsersPullTheirDownstreamNodeIntoTheRun) {
  UseRouting(TPondMethod::DynStorInd, TReachMethod::DynStorInd);
  TSourceNode* source = Source("1S");
  TPassNode* reader = Pass("2L");
  TPassNode* stage = Pass("3L");
  reader->ReadsStage = true;
  stage->StageNode = true;
  Chain({source, reader, stage});
  ASSERT_TRUE(reader->EnsureCalculated());
  EXPECT_TRUE(stage->Calculated);
  EXPECT_EQ(stage->Elevation->GetValue(2), 101);
}

TEST_F(CalcDriverTest, ReferencedNodesJoinTheRunWhileFlowMatchDevicesExist) {
  TSourceNode* source = Source("1S");
  TPassNode* referrer = Pass("2L");
  referrer->RefersTo = "1S";
  Project.AddFlowPull(referrer);
  ASSERT_TRUE(referrer->EnsureCalculated());
  EXPECT_TRUE(source->Calculated);
}

// A project of thousands of nodes with one Flow Match device took seconds to order a run when
// every node asked every other whether it referred to it.
TEST_F(CalcDriverTest, ARunFindsTheReferredNodesByTheirNumbers) {
  std::vector<TPassNode*> plain;
  for (int i = 1; i <= 40; ++i) plain.push_back(Pass(std::to_string(i) + "L"));
  TSourceNode* source = Source("41S");
  TPassNode* referrer = Pass("42L");
  referrer->RefersTo = "41s";
  Project.AddFlowPull(referrer);
  ASSERT_TRUE(Project.CalculateAll());
  EXPECT_TRUE(source->Calculated);
  EXPECT_EQ(referrer->RefersAsked, 0);
  for (const TPassNode* node : plain) EXPECT_EQ(node->RefersAsked, 0);
}

TEST_F(CalcDriverTest, DownstreamChecksWarnTheReceivingNode) {
  TRecordingMesgWindow window;
  TMesgWindowScope scope(window);
  TSourceNode* source = Source("1S");
  TPassNode* upstream = Pass("2L");
  TPassNode* stage = Pass("3L");
  source->Values = {0, 1, 0};
  stage->StageNode = true;
  upstream->DownstreamWarning = "[54] Warning: Submerged outlet";
  Chain({source, upstream, stage});
  ASSERT_TRUE(stage->EnsureCalculated());
  ASSERT_EQ(stage->MessageCount(), 1);
  EXPECT_EQ(stage->GetMessage(0), "[54] Warning: Submerged outlet");
  EXPECT_EQ(upstream->MessageCount(), 0);
  EXPECT_EQ(window.Texts().back(), "[54] Warning: Link 3L Submerged outlet");
}

TEST_F(CalcDriverTest, OutflowAboveInflowWarnsBeyondAFifthOfTheFlowResolution) {
  // Flows shown to 0.01 cfs: outflow may exceed inflow by up to 0.002 cfs unwarned.
  Project.UnitLines = {"Flow1=  9999.99  0  cfs  cfs  1  Flow  Flow"};
  TPassNode* node = Pass("1L");
  node->Inflow->SetDt(60);
  for (double v : {0.0, 0.5, 1.0, 0.5, 0.0}) node->Inflow->SetValue(node->Inflow->Count(), v);
  struct Case {
    const char* name;
    TPondMethod pond;
    double peakOutflow;
    const char* expected;  // empty: no warning
  };
  const Case cases[] = {
      {"within the tolerance", TPondMethod::StorInd, 1.0019, ""},
      {"static", TPondMethod::StorInd, 1.0021,
       "[88] Warning: Qout>Qin may require smaller dt or Finer Routing"},
      {"simultaneous", TPondMethod::SimRoute, 1.01, "[89] Warning: Qout>Qin may require smaller dt"},
      {"dynamic", TPondMethod::DynStorInd, 1.01,
       "[90] Warning: Qout>Qin may require smaller dt or Finer Routing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project.PondMethod = c.pond;
    node->AddMessage("");
    node->WarnQoutExceedsQin(c.peakOutflow);
    if (*c.expected == 0) {
      EXPECT_EQ(node->MessageCount(), 0);
    } else {
      ASSERT_EQ(node->MessageCount(), 1);
      EXPECT_EQ(node->GetMessage(0), c.expected);
    }
  }
}

// ---- Networks opened from a file ----

// The fixture's text with its [NODE] sections in another order.
std::string WithNodesReordered(const std::string& text,
                               const std::function<void(std::vector<std::string>&)>& reorder) {
  std::vector<std::string> sections;
  std::size_t start = text.find("[NODE]");
  const std::string header = text.substr(0, start);
  while (start != std::string::npos) {
    const std::size_t next = text.find("[NODE]", start + 1);
    sections.push_back(text.substr(start, next == std::string::npos ? next : next - start));
    start = next;
  }
  reorder(sections);
  std::string reordered = header;
  for (const std::string& section : sections) reordered += section + "\n";
  return reordered;
}

// Every node's hydrographs and stored messages, by number.
std::map<std::string, std::vector<std::vector<double>>> Results(const TProject& project) {
  std::map<std::string, std::vector<std::vector<double>>> results;
  for (const TNode* node : project.Nodes) {
    auto& series = results[node->Number];
    for (const THydro* hydro : {node->Inflow.get(), node->OutflowTotal.get(), node->Elevation.get(),
                                node->Storage.get()})
      series.push_back(hydro->Values());
    for (const TOutflow& outflow : node->Outflows) series.push_back(outflow.Hydro->Values());
    std::vector<double> area{node->Outflows[1].Hydro->Area().Total};
    series.push_back(area);
    EXPECT_EQ(node->MessageCount(), static_cast<int>(node->Messages.size()));
  }
  return results;
}

// Projects opened from disk as a user has them: the shipped units, the program's settings, and
// the dialogs scripted.
class CalcDriverFileTest : public ::testing::Test {
protected:
  CalcDriverFileTest() {
    Settings() = TProgramSettings{};
    Settings().UnitsFile = "English";
    Settings().DataFolder = std::string(PLUVEXIS_DATA) + "/";
    ResetShellServices();
  }
  ~CalcDriverFileTest() override {
    ResetShellServices();
    Settings() = TProgramSettings{};
  }

  // The network of shape written in folder as a project file: its name.
  static std::string WriteNetwork(const TempStoreFolder& folder,
                                  const network_bench::TNetworkShape& shape) {
    const std::string file = folder.Path + "network.pxp";
    WriteTestFile(file, network_bench::NetworkText(shape));
    return file;
  }
  // A chain of count subcatchments each draining to a pond, routed by method.
  static network_bench::TNetworkShape Chain(int count, const char* method) {
    network_bench::TNetworkShape shape;
    shape.Count = shape.Chain = count;
    shape.PondMethod = shape.ReachMethod = method;
    return shape;
  }

  TScriptedMessageDialog dialogs;
  TMessageDialogHookScope hook{dialogs};
};

// A sum of two numbers is the same either way round, so in a network whose nodes take at most two
// inflows the hydrographs must agree bit for bit whatever order the nodes stand in.
TEST_F(CalcDriverFileTest, StorIndResultsDoNotDependOnTheOrderOfTheNodesInTheFile) {
  TempStoreFolder folder;
  const std::string text = ReadTestFile(std::string(PLUVEXIS_FIXTURES) + "/project/Network.pxp");
  const std::vector<std::pair<const char*, std::string>> orders = {
      {"as saved", text},
      {"reversed",
       WithNodesReordered(text, [](auto& nodes) { std::reverse(nodes.begin(), nodes.end()); })},
      {"outfall first", WithNodesReordered(text, [](auto& nodes) {
         std::rotate(nodes.begin(), nodes.end() - 3, nodes.end());
       })},
  };
  std::map<std::string, std::vector<std::vector<double>>> expected;
  std::map<std::string, std::vector<std::string>> expectedMessages;
  for (const auto& [name, projectText] : orders) {
    SCOPED_TRACE(name);
    const std::string file = folder.Path + "Network.pxp";
    WriteTestFile(file, projectText);
    TProject project;
    ASSERT_TRUE(project.OpenProject(file, false));
    ASSERT_EQ(project.Nodes.Count(), 10);
    ASSERT_TRUE(project.CalculateAll()) << dialogs.Requests.back().Text;
    const auto results = Results(project);
    std::map<std::string, std::vector<std::string>> messages;
    for (const TNode* node : project.Nodes) messages[node->Number] = node->Messages;
    if (expected.empty()) {
      expected = results;
      expectedMessages = messages;
      EXPECT_GT(*std::max_element(results.at("6L")[0].begin(), results.at("6L")[0].end()), 1)
          << "the outfall receives a storm's runoff";
      continue;
    }
    for (const auto& [number, series] : expected) {
      SCOPED_TRACE(number);
      EXPECT_EQ(results.at(number), series);
      EXPECT_EQ(messages.at(number), expectedMessages.at(number));
    }
  }
}

// A clock for the message window that moves on by its display interval at every reading: every
// poll of a run finds the window due, shows it and gives the interface its turn.
double EveryReadingIsDue() {
  static double now = 0;
  return now += TMesgLog::DisplayInterval;
}

// A clock that never moves: no display falls due while a run lasts.
double NeverDue() { return 0; }

// Asks the work to stop at its given turn of the interface (none: 0).
class TStoppingPump : public TEventPumpService {
public:
  void PollStop() override {
    ++Polls;
    if (StopAt > 0 && Polls >= StopAt && (!Window || Moved(*Window))) AskToStopWork();
  }
  int StopAt = 0;
  int Polls = 0;
  // When set, the stop waits for this window's bar to show a node finished: a loaded machine may
  // poll many times before the first node ends.
  const TRecordingMesgWindow* Window = nullptr;

private:
  static bool Moved(const TRecordingMesgWindow& window) {
    return !window.Progress.empty() && window.Progress.back() > MesgProgressMin;
  }
};

// A network that lists its subcatchments first, calculated on one thread: each pond is taken as
// soon as it may start, and the progress bar still moves through the whole run, not to half and
// then to the end at once.
TEST_F(CalcDriverFileTest, OneThreadMovesTheBarThroughAListOfSubcatchmentsFirst) {
  TRecordingMesgWindow window;
  TMesgWindowScope scope(window);
  TempStoreFolder folder;
  const std::string file = folder.Path + "network.pxp";
  WriteTestFile(file, network_bench::NetworkText(100));
  SetCalcThreads(1);
  MessageLog().SetClock(EveryReadingIsDue);
  {
    TProject project;
    ASSERT_TRUE(project.OpenProject(file, false));
    window.Progress.clear();
    ASSERT_TRUE(project.CalculateAll()) << dialogs.Requests.back().Text;
  }
  MessageLog().SetClock(nullptr);
  SetCalcThreads(0);
  ASSERT_FALSE(window.Progress.empty());
  EXPECT_EQ(window.Progress.back(), MesgProgressMax);
  const auto between = std::count_if(window.Progress.begin(), window.Progress.end(), [](int p) {
    return p > MesgProgressMax * 3 / 5 && p < MesgProgressMax * 9 / 10;
  });
  EXPECT_GT(between, 0) << "the bar skipped from " << MesgProgressMax * 3 / 5 << " to the end";
}

// A run step by step reads one ordinate of every runoff that feeds it at each step. Runoffs
// calculated before it (the list names the subcatchments first) keep only what they are worked
// out from: the run works each out once, not again at almost every step once more of them feed
// it than a thread keeps worked out (eight here, into one chain of ponds that read their
// tailwater downstream).
TEST_F(CalcDriverFileTest, ARunStepByStepWorksOutEachRunoffItReadsOnce) {
  constexpr int Subcatchments = 8;
  for (const char* method : {"Dyn-Stor-Ind", "Sim-Route"}) {
    SCOPED_TRACE(method);
    TempStoreFolder folder;
    const std::string file = WriteNetwork(folder, Chain(Subcatchments, method));
    SetCalcThreads(1);
    TProject project;
    ASSERT_TRUE(project.OpenProject(file, false));
    TNodeTypeSet subcatchments;
    subcatchments.set(ntSubcat);
    ASSERT_TRUE(project.CalculateAll(subcatchments));
    const uint64_t before = RunoffWorkOuts();
    ASSERT_TRUE(project.CalculateAll()) << dialogs.Requests.back().Text;
    SetCalcThreads(0);
    EXPECT_LE(RunoffWorkOuts() - before, static_cast<uint64_t>(Subcatchments));
    const TNode* runoff = project.FindNode("1S");
    ASSERT_TRUE(runoff && runoff->Calculated);
    EXPECT_NE(runoff->GetOutflow(1).Source(), nullptr) << "the runoff keeps its ordinates";
  }
}

// Ponds read the runoffs of subcatchments calculated before their run where the runoffs keep
// their ordinates (worked out again when read), and every result is the one a run that
// calculates the subcatchments with the ponds gives, to the bit.
TEST_F(CalcDriverFileTest, APondReadsARunoffCalculatedBeforeItsRunAsOneCalculatedWithIt) {
  for (const char* method : {"Dyn-Stor-Ind", "Sim-Route"}) {
    SCOPED_TRACE(method);
    TempStoreFolder folder;
    const std::string file = WriteNetwork(folder, Chain(6, method));
    // The last pond's run takes in every node upstream, none of them calculated before it.
    TProject together;
    ASSERT_TRUE(together.OpenProject(file, false));
    ASSERT_TRUE(together.FindNode("6P")->EnsureCalculated()) << dialogs.Requests.back().Text;
    ASSERT_EQ(together.CalculatedCount(), together.NodeCount(true));
    TProject before;
    ASSERT_TRUE(before.OpenProject(file, false));
    TNodeTypeSet subcatchments;
    subcatchments.set(ntSubcat);
    ASSERT_TRUE(before.CalculateAll(subcatchments));
    const THydro& runoff = before.FindNode("1S")->GetOutflow(1);
    ASSERT_NE(runoff.Source(), nullptr) << "the runoff keeps its ordinates elsewhere";
    ASSERT_GT(runoff.StoredFirst(), 0) << "and its dry start as a count";
    ASSERT_TRUE(before.CalculateAll()) << dialogs.Requests.back().Text;
    EXPECT_EQ(Results(before), Results(together));
  }
}

// A run step by step asks for the calculation's sound as it starts and then every so many
// node-steps, not at every node's step (the sound plays on while it is asked for again, so that
// asking there cost more than some nodes' routing); a run node by node asks once a node.
TEST_F(CalcDriverFileTest, ARunAsksForItsSoundAsItGoesNotAtEveryNodesStep) {
  struct TRecordingSound : TSoundService {
    void PlaySoundFile(const std::string& file) override { Files.push_back(file); }
    std::vector<std::string> Files;
  };
  struct Case {
    const char* method;
    bool byStep;
  };
  const Case cases[] = {{"Stor-Ind", false}, {"Dyn-Stor-Ind", true}, {"Sim-Route", true}};
  Settings().Sounds = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    TRecordingSound sound;
    PlatformServices().Sound = &sound;
    TempStoreFolder folder;
    network_bench::TNetworkShape shape = Chain(12, c.method);
    shape.Chain = 6;
    const std::string file = WriteNetwork(folder, shape);
    SetCalcThreads(1);
    TProject project;
    ASSERT_TRUE(project.OpenProject(file, false));
    // The ponds, each run taking in the subcatchment above it (and what reads its stage).
    TNodeTypeSet ponds;
    ponds.set(ntPond);
    ASSERT_TRUE(project.CalculateAll(ponds)) << dialogs.Requests.back().Text;
    SetCalcThreads(0);
    ResetPlatformServices();
    const auto nodes = static_cast<std::size_t>(project.NodeCount(true));
    ASSERT_EQ(project.CalculatedCount(), project.NodeCount(true));
    ASSERT_FALSE(sound.Files.empty());
    EXPECT_EQ(sound.Files.front(), Settings().ProgramFolder + "Calc.wav");
    if (c.byStep) {
      EXPECT_LE(sound.Files.size(), nodes) << "asked at most once a run of a few nodes";
    } else {
      EXPECT_EQ(sound.Files.size(), nodes);
    }
  }
}

// Nodes calculated in turn (reaches do not go apart) are one calculation to the heap: where its
// free top starts is looked for as it starts and as it ends, not at every node's run, as each
// look walks every free block of the heap (where the system gives huge pages on request; it is
// never looked for otherwise).
TEST_F(CalcDriverFileTest, NodesCalculatedInTurnLookForTheHeapsFreeTopOnce) {
  TempStoreFolder folder;
  const std::string file = folder.Path + "reaches.pxp";
  network_bench::TNetworkShape shape;
  shape.Count = 20;
  shape.Reaches = true;
  WriteTestFile(file, network_bench::NetworkText(shape));
  TProject project;
  ASSERT_TRUE(project.OpenProject(file, false));
  const int before = HeapFreeTopLookups();
  ASSERT_TRUE(project.CalculateAll()) << dialogs.Requests.back().Text;
  EXPECT_LE(HeapFreeTopLookups() - before, 2);
  EXPECT_TRUE(project.FindNode("20R")->Calculated);
}

// Listings, tables and tips read a series' peak, volume and centroid, a pond's detention times:
// a run works none of them out on its own, however the nodes were taken (in turn, apart on
// threads, stepped together), since they cost a sum over every ordinate a series and most are
// never read. The first reader works them out and they stay kept with the series; what readers on
// four threads at once get from series kept compact, shared or worked out again is, to the bit,
// what the series written out in full give, and a pond's detention times are those a reader
// alone gets from the same project calculated again.
TEST_F(CalcDriverFileTest, ARunLeavesTheFiguresOfItsSeriesToTheirFirstReaders) {
  const struct {
    const char* name;
    const char* routing;
    int threads;
  } cases[] = {{"in turn", "Stor-Ind", 1}, {"apart", "Stor-Ind", 4}, {"together", "Dyn-Stor-Ind", 1}};
  const auto sameBits = [](const THydroStat& a, const THydroStat& b) {
    return SameBits(a.Value, b.Value) && SameBits(a.Time, b.Time);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempStoreFolder folder;
    const std::string file = folder.Path + "network.pxp";
    std::string text = network_bench::NetworkText(40);
    for (const std::string key : {"ReachMethod=", "PondMethod="})
      text.replace(text.find(key + "Stor-Ind"), key.size() + 8, key + c.routing);
    WriteTestFile(file, text);
    SetCalcThreads(c.threads);
    TProject project;
    ASSERT_TRUE(project.OpenProject(file, false));
    ASSERT_TRUE(project.CalculateAll());
    SetCalcThreads(0);
    std::vector<const THydro*> series;
    std::vector<std::string> names;  // of each series, with its node's
    std::vector<TPond*> ponds;
    for (TNode* node : project.Nodes) {
      std::vector<const THydro*> made = {node->Inflow.get(), node->OutflowTotal.get(),
                                         node->Elevation.IfMade(), node->Storage.IfMade()};
      for (const TOutflow& outflow : node->Outflows) made.push_back(outflow.Hydro.IfMade());
      for (const THydro* hydro : made)
        if (hydro && hydro->Count() > 0) {
          series.push_back(hydro);
          names.push_back(node->GetLabel() + " " + hydro->Name);
        }
      if (auto* pond = dynamic_cast<TPond*>(node)) ponds.push_back(pond);
    }
    ASSERT_GT(series.size(), 200u);
    ASSERT_EQ(ponds.size(), 40u);
    for (std::size_t k = 0; k < series.size(); ++k)
      EXPECT_FALSE(series[k]->FiguresKept()) << names[k];

    // Each reader starts at another place, so that several meet on one series at once.
    std::vector<std::thread> readers;
    for (std::size_t reader = 0; reader < 4; ++reader)
      readers.emplace_back([&series, &ponds, reader] {
        for (std::size_t k = 0; k < series.size(); ++k) {
          const THydro& hydro = *series[(k + reader * series.size() / 4) % series.size()];
          hydro.GetSmoothPeak();
          hydro.GetVolume();
          hydro.GetCentroidTime();
        }
        for (std::size_t k = 0; k < ponds.size(); ++k)
          ponds[(k + reader * ponds.size() / 4) % ponds.size()]->DetentionTimes();
      });
    for (std::thread& reader : readers) reader.join();

    for (std::size_t k = 0; k < series.size(); ++k) {
      SCOPED_TRACE(names[k]);
      const THydro* hydro = series[k];
      EXPECT_TRUE(hydro->FiguresKept());
      THydro full("written out");
      full.SetT0(hydro->T0());
      full.SetDt(hydro->Dt());
      full.SetValues(hydro->Values());
      EXPECT_TRUE(sameBits(hydro->GetSmoothPeak(), full.GetSmoothPeak()));
      EXPECT_TRUE(sameBits(hydro->GetVolume(), full.GetVolume()));
      EXPECT_TRUE(sameBits(hydro->GetCentroidTime(), full.GetCentroidTime()));
    }
    SetCalcThreads(c.threads);
    TProject again;
    ASSERT_TRUE(again.OpenProject(file, false));
    ASSERT_TRUE(again.CalculateAll());
    SetCalcThreads(0);
    for (TPond* pond : ponds) {
      auto* alone = dynamic_cast<TPond*>(again.Nodes.Find(pond->Number));
      ASSERT_NE(alone, nullptr);
      const TDetentionTimes& read = pond->DetentionTimes();
      const TDetentionTimes& readAlone = alone->DetentionTimes();
      EXPECT_TRUE(SameBits(read.PlugFlowTime, readAlone.PlugFlowTime)) << pond->Number;
      EXPECT_TRUE(SameBits(read.CenterMassTime, readAlone.CenterMassTime)) << pond->Number;
      EXPECT_EQ(read.PlugFlowStatus, readAlone.PlugFlowStatus);
    }
  }
}

// A request to end the program (a signal) stops a calculation before its next node, whichever
// way the nodes are taken: in turn, stepped together, or apart on threads. The run is left not
// calculated, and its failure says why.
TEST_F(CalcDriverFileTest, ARequestToEndStopsTheCalculationBeforeItsNextNode) {
  struct Case {
    const char* name;
    int subcatchments;
    const char* routing;  // of reaches and ponds alike
    int threads;
  };
  const Case cases[] = {
      {"in turn", 20, "Stor-Ind", 0},
      {"stepped together", 20, "Dyn-Stor-Ind", 0},
      {"apart on threads", 100, "Stor-Ind", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempStoreFolder folder;
    const std::string file = folder.Path + "network.pxp";
    std::string text = network_bench::NetworkText(c.subcatchments);
    for (const std::string key : {"ReachMethod=", "PondMethod="})
      text.replace(text.find(key + "Stor-Ind"), key.size() + 8, key + c.routing);
    WriteTestFile(file, text);
    // The request is the process's for good: it is made in a child of its own.
    const pid_t child = fork();
    if (child == 0) {
      SetCalcThreads(c.threads);
      TEndSignals::Install();
      raise(SIGTERM);
      TProject project;
      const bool opened = project.OpenProject(file, false);
      const bool stopped = opened && !project.CalculateAll() && project.CalculatedCount() == 0 &&
                           !dialogs.Requests.empty() &&
                           dialogs.Requests.back().Text.find("The calculation was stopped") !=
                               std::string::npos;
      _exit(stopped ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}

}  // namespace

// A calculation's lines and progress reach the message window only as a display falls due, a
// few times a second, and all of them as it ends: with no display due, once; with one due at
// every poll, as it goes (the lines of a run over threads wait for its workers: they come at its
// end either way). The lines are the same either way.
TEST_F(CalcDriverFileTest, ACalculationShowsItsLinesAsDisplaysFallDueAndAllAtItsEnd) {
  struct Case {
    const char* name;
    int subcatchments;
    int threads;
    bool linesAsItGoes;
  };
  // Under 64 nodes each node's run takes its order in turn.
  const Case cases[] = {{"apart, one thread", 100, 1, false},
                        {"apart, four threads", 100, 4, false},
                        {"runs in turn", 20, 1, true}};
  TempStoreFolder folder;
  Settings().SkipMesgs.set(2);  // the warning alert would show the lines it points at
  for (const Case& c : cases) {
    const std::string file = folder.Path + "network.pxp";
    WriteTestFile(file, network_bench::NetworkText(c.subcatchments));
    std::vector<std::string> lines;
    for (const bool due : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (due ? ", displays due" : ", none due"));
      const int threads = c.threads;
      TRecordingMesgWindow window;
      TMesgWindowScope scope(window);
      SetCalcThreads(threads);
      MessageLog().SetClock(due ? EveryReadingIsDue : NeverDue);
      TProject project;
      ASSERT_TRUE(project.OpenProject(file, false));
      window.AddCount = window.RepaintCount = 0;
      window.Progress.clear();
      ASSERT_TRUE(project.CalculateAll());
      MessageLog().SetClock(nullptr);
      EXPECT_EQ(window.Lines, MessageLog().Lines());
      ASSERT_FALSE(window.Progress.empty());
      EXPECT_EQ(window.Progress.back(), MesgProgressMax);
      if (due) {
        EXPECT_EQ(window.AddCount > 1, c.linesAsItGoes);
        EXPECT_GT(window.Progress.size(), 2u);
      } else {
        EXPECT_EQ(window.AddCount, 1);
        EXPECT_EQ(window.Progress.size(), 1u);
        EXPECT_EQ(window.RepaintCount, 1);
      }
      EXPECT_EQ(window.Stops.empty(), !due) << "the Stop shows while a run has the window shown";
      if (!window.Stops.empty()) {
        EXPECT_FALSE(window.Stops.back());
      }
      if (lines.empty()) lines = window.Texts();
      EXPECT_EQ(window.Texts(), lines);
      EXPECT_GT(lines.size(), 2u * c.subcatchments);
    }
  }
  SetCalcThreads(0);
}

// The user's stop between nodes ends the calculation as a failure does, but quietly: no message,
// the stopped run's nodes left not calculated, and the next calculation gives every result an
// uninterrupted one gives. In turn (under 64 nodes a node's run takes its order as it stands),
// stepped together, and apart on one thread and on four.
TEST_F(CalcDriverFileTest, AStoppedRunEndsQuietlyAndTheNextCalculatesEveryNode) {
  struct Case {
    const char* name;
    int subcatchments;
    int threads;
    const char* routing = "Stor-Ind";  // of reaches and ponds alike
  };
  const Case cases[] = {{"in turn", 20, 1},
                        {"stepped together", 20, 1, "Dyn-Stor-Ind"},
                        {"one thread", 100, 1},
                        {"four threads", 100, 4}};
  TempStoreFolder folder;
  Settings().SkipMesgs.set(2);
  TStoppingPump pump;
  PlatformServices().EventPump = &pump;
  MessageLog().SetClock(EveryReadingIsDue);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordingMesgWindow window;
    TMesgWindowScope scope(window);
    SetCalcThreads(c.threads);
    network_bench::TNetworkShape shape = Chain(c.subcatchments, c.routing);
    shape.Chain = network_bench::TNetworkShape{}.Chain;
    const std::string file = WriteNetwork(folder, shape);
    pump.StopAt = 0;
    TProject whole;
    ASSERT_TRUE(whole.OpenProject(file, false));
    ASSERT_TRUE(whole.CalculateAll());
    const auto expected = Results(whole);

    TProject project;
    ASSERT_TRUE(project.OpenProject(file, false));
    pump.Polls = 0;
    pump.StopAt = 5;
    pump.Window = &window;
    dialogs.Requests.clear();
    EXPECT_FALSE(project.CalculateAll());
    EXPECT_FALSE(StoppableWorkRunning());
    EXPECT_TRUE(dialogs.Requests.empty()) << dialogs.Requests.front().Text;
    // On one thread the nodes finish in their order, so the node finished before the stop stands
    // with its run; on four a later node may finish while the first still runs, and a stop then
    // leaves nothing to stand, as it should.
    if (c.threads < 2) {
      EXPECT_GT(project.CalculatedCount(), 0) << "runs before the stopped one stand";
    }
    EXPECT_LT(project.CalculatedCount(), project.NodeCount(true));
    EXPECT_NE(std::find(window.Stops.begin(), window.Stops.end(), true), window.Stops.end());
    EXPECT_FALSE(window.Stops.back()) << "the Stop goes with the calculation";

    pump.StopAt = 0;
    pump.Window = nullptr;
    ASSERT_TRUE(project.CalculateAll());
    EXPECT_EQ(Results(project), expected);
  }
  MessageLog().SetClock(nullptr);
  ResetPlatformServices();
  SetCalcThreads(0);
}

// A run step by step gives the user's stop its turn every few thousand node-steps, not only as it
// starts: a stop pressed once the bar shows steps done ends the run at the next turn, the message
// window names the step it stopped before, and the next calculation gives what an uninterrupted
// one gives. The chain's ponds read each other's levels, so the last pond runs with every node
// above it, its subcatchments among them, in one run of thousands of steps.
TEST_F(CalcDriverFileTest, AStopPressedPastARunsFirstStepsEndsItAtTheNextTurn) {
  TempStoreFolder folder;
  Settings().SkipMesgs.set(2);
  TStoppingPump pump;
  PlatformServices().EventPump = &pump;
  MessageLog().SetClock(EveryReadingIsDue);
  TRecordingMesgWindow window;
  TMesgWindowScope scope(window);
  SetCalcThreads(1);
  const std::string file = WriteNetwork(folder, Chain(10, "Dyn-Stor-Ind"));
  TProject whole;
  ASSERT_TRUE(whole.OpenProject(file, false));
  ASSERT_TRUE(whole.FindNode("10P")->EnsureCalculated());
  const auto expected = Results(whole);

  TProject project;
  ASSERT_TRUE(project.OpenProject(file, false));
  const int32_t steps = project.NumSteps();
  pump.Polls = 0;
  pump.StopAt = 1;
  pump.Window = &window;
  window.Progress.clear();
  dialogs.Requests.clear();
  EXPECT_FALSE(project.FindNode("10P")->EnsureCalculated());
  EXPECT_TRUE(dialogs.Requests.empty()) << dialogs.Requests.front().Text;
  EXPECT_EQ(project.CalculatedCount(), 0) << "the one run stopped leaves nothing calculated";
  const std::string said = "Calculation stopped by the user at time step ";
  int32_t stoppedAt = 0;
  for (const std::string& line : window.Texts())
    if (const std::size_t at = line.find(said); at != std::string::npos)
      stoppedAt = std::atoi(line.c_str() + at + said.size());
  EXPECT_GT(stoppedAt, 1) << "stopped past the run's first step";
  EXPECT_LT(stoppedAt, steps / 2) << "at the first turn after the bar moved";

  pump.StopAt = 0;
  pump.Window = nullptr;
  ASSERT_TRUE(project.FindNode("10P")->EnsureCalculated());
  EXPECT_EQ(Results(project), expected);
  MessageLog().SetClock(nullptr);
  ResetPlatformServices();
  SetCalcThreads(0);
}

// Series a node never writes are made only when first reached: they must then read as series
// reset for the last run would, whether first reached after one run or another, and grow to the
// run's length when written.
TEST_F(CalcDriverTest, SeriesFirstReachedAfterARunReadAsResetForIt) {
  TSourceNode* source = Source("1S");
  source->Values = {0, 2, 4, 2, 0};
  THydro& reachedBefore = *source->Storage;
  const auto expectReset = [&](const THydro& hydro, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(hydro.Count(), 0);
    EXPECT_EQ(hydro.T0(), Project.TimeSpanStart);
    EXPECT_EQ(hydro.Dt(), Project.TimeInc);
    EXPECT_EQ(hydro.DefaultLength, Project.NumSteps());
    EXPECT_EQ(hydro.Area().Total, 0);
  };

  ASSERT_TRUE(source->EnsureCalculated());
  expectReset(reachedBefore, "reached before the run");
  expectReset(*source->Elevation, "reached after the run");

  Project.TimeSpanStart = -120;
  Project.TimeSpanEnd = 300;
  Project.TimeInc = 30;
  source->SetCalculated(false);
  ASSERT_TRUE(source->EnsureCalculated());
  expectReset(*source->Elevation, "reached between the runs");
  expectReset(source->GetOutflow(2), "reached after the second run");
  EXPECT_EQ(source->GetOutflow(1).Count(), Project.NumSteps());

  THydro& tertiary = source->GetOutflow(3);
  tertiary.SetValue(0, 1.5);
  EXPECT_EQ(tertiary.Count(), Project.NumSteps());
  EXPECT_EQ(tertiary.TimeAt(1), -90);
}
