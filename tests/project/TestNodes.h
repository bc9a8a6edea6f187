// Two small node types for driving the node base class and the calculation driver: a source that
// emits a given series on its primary outflow, and a pass-through that routes its inflow unchanged
// (and can be told to fail), plus a project fixture that builds chains of them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/MessageDialog.h"
#include "project/Hydro.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "project/Sutils.h"

// Emits Values[k] at step k (the last value repeats) with its own area.
class TSourceNode : public TNode {
public:
  explicit TSourceNode(TProject* project) : TNode(project, ntSubcat) {}

  void Calculate(const TCalcStep& call) override {
    TNode::Calculate(call);
    ++CalculateCalls;
    THydro& primary = GetOutflow(1);
    if (call.Step < 0 || (WholeOnFirstCall && call.Initial)) {
      for (int32_t k = 0; k < primary.Count(); ++k) primary.SetValue(k, ValueAt(k));
    } else if (!WholeOnFirstCall) {
      primary.SetValue(call.Step, ValueAt(call.Step));
    }
  }
  bool CalculatesBetweenEnds() const override { return !WholeOnFirstCall; }
  void GetArea(THydroArea& area) const override { area = OwnArea; }
  // Every outflow the file format holds, so the base's outflow lines are all read.
  int OutflowSlots() const override { return 3; }

  double ValueAt(int32_t k) const {
    if (Values.empty()) return 0;
    return Values[std::min<std::size_t>(k, Values.size() - 1)];
  }

  std::vector<double> Values{1};
  THydroArea OwnArea{0, 0, 0};
  // Emits every ordinate on the first call of a run step by step and does nothing until its last,
  // as a subcatchment does.
  bool WholeOnFirstCall = false;
  int CalculateCalls = 0;
};

// Primary outflow = inflow; with a secondary outflow in use, the secondary gets nothing. Optional
// roles: a node with a stage (elevation = 100 + inflow), a node that reads its tailwater from
// downstream, a node that refers to another one (as a Flow Match device does), and a node that
// warns the node it routes into.
class TPassNode : public TNode {
public:
  explicit TPassNode(TProject* project) : TNode(project, ntLink) {}
  // As a pond's Flow Match devices go before it: the project must not hold a freed node.
  ~TPassNode() override {
    if (Project) Project->RemoveFlowPull(this);
  }

  void Calculate(const TCalcStep& call) override {
    TNode::Calculate(call);
    ++CalculateCalls;
    if (ReadsInflowPeak && (call.Initial || call.Final))
      InflowPeaksRead.push_back(Inflow->GetPeak().Value);
    if (FailAtStep.has_value() && (call.Step < 0 || call.Step == *FailAtStep))
      throw Exception("failed on purpose", 9123);
    if (call.Step < 0) {
      for (int32_t k = 0; k < Inflow->Count(); ++k) Route(k, Inflow->GetValue(k));
    } else if (call.InflowStep >= 0) {
      Route(call.Step, Inflow->GetValue(call.InflowStep));
    }
  }
  void Route(int32_t k, double inflow) {
    GetOutflow(1).SetValue(k, inflow);
    if (StageNode) Elevation->SetValue(k, 100 + inflow);
  }
  bool HasOutflow(int index) const override { return index == 1 || (index == 2 && UsesSecondary); }
  bool HasStage() const override { return StageNode; }
  double InitialElevation() const override { return StageNode ? 99 : NoElevation; }
  bool UsesDownstreamStage(bool /*withChannels*/) const override { return ReadsStage; }
  bool RefersToNode(const std::string& number) const override {
    ++RefersAsked;
    return !RefersTo.empty() && SameText(RefersTo, number);  // as a Flow Match device
  }
  void AddReferencedNumbers(TStringList& numbers) const override {
    if (!RefersTo.empty()) numbers.push_back(RefersTo);
  }
  void CheckDownstream(TStringList& messages, int /*outflowIndex*/, TNode& /*downstream*/) override {
    if (!DownstreamWarning.empty()) messages.push_back(DownstreamWarning);
  }

  std::optional<int32_t> FailAtStep;
  bool UsesSecondary = false;
  bool StageNode = false;
  bool ReadsStage = false;
  std::string RefersTo;
  mutable int RefersAsked = 0;  // RefersToNode calls
  std::string DownstreamWarning;
  // Reads its inflow's peak on a run's first call and on its last, as end-of-run warnings do.
  bool ReadsInflowPeak = false;
  std::vector<double> InflowPeaksRead;
  int CalculateCalls = 0;
};

// A project of test nodes, with a scripted message dialog and default shell services.
class NodeProjectTest : public ::testing::Test {
protected:
  NodeProjectTest() : Hook(Dialogs) {
    Settings() = TProgramSettings{};
    Settings().SeqNodeNum = false;  // new nodes take the lowest free number of their letter
    ResetShellServices();
    // Five steps: 0 to 240 s every 60 s.
    Project.TimeSpanStart = 0;
    Project.TimeSpanEnd = 240;
    Project.TimeInc = 60;
  }
  ~NodeProjectTest() override {
    ResetShellServices();
    Settings() = TProgramSettings{};
  }

  // Nodes enter the project the way the factory brings them in: constructed, initialised,
  // numbered, listed.
  template <class T>
  T* Add(const std::string& number) {
    auto* node = new T(&Project);
    node->AfterCreate();
    node->SetNumber(number);
    Project.Nodes.Add(node);
    return node;
  }
  TSourceNode* Source(const std::string& number) { return Add<TSourceNode>(number); }
  TPassNode* Pass(const std::string& number) { return Add<TPassNode>(number); }

  // Connects each node's primary outflow to the next one.
  static void Chain(const std::vector<TNode*>& nodes) {
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) nodes[i]->SetOutflow(1, nodes[i + 1]->Number);
  }

  void UseRouting(TPondMethod pond, TReachMethod reach) {
    Project.PondMethod = pond;
    Project.ReachMethod = reach;
  }

  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
  TProject Project;
};
