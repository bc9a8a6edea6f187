// The calculation driver: orders the uncalculated nodes upstream of a node depth first and runs
// them statically (node by node) or dynamically (step by step across all of them), summing
// inflows, carrying areas and posting the run's warnings.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/HeapPages.h"
#include "platform/Services.h"
#include "project/CalcApart.h"
#include "project/CalcPosts.h"
#include "project/CalcWatch.h"
#include "project/Hydro.h"
#include "project/Node.h"
#include "project/Mesg.h"
#include "project/Project.h"
#include "project/ShellServices.h"
#include "project/Sutils.h"
#include "project/Utils.h"
#include "runoff/RunoffReplay.h"

namespace {

constexpr int LoopHelp = 9520;
// The fourth visit of a node still not placed can only come from a loop.
constexpr int32_t LoopVisitCount = 4;
const THydroArea UnknownArea{-1, 0, 0};

int CountOf(const TFlowItemList& list, const TNode* node) {
  return static_cast<int>(
      std::count_if(list.begin(), list.end(), [node](const TFlowItem& i) { return i.Node == node; }));
}

// The message text of a routing warning by routing mode: static, dynamic or simultaneous.
std::string ByMode(TRoutingMode mode, const char* staticText, const char* dynamicText,
                   const char* simultaneousText) {
  switch (mode) {
    case TRoutingMode::Static: return staticText;
    case TRoutingMode::Dynamic: return dynamicText;
    case TRoutingMode::Simultaneous: return simultaneousText;
  }
  return staticText;
}

// Clears the message window and posts the run's notes once a change asked for it.
void PostPendingNotes(TProject& project) {
  if (!project.MessagesPending) return;
  project.MessagesPending = false;
  // An all-events scan keeps every event's lines, each event's opened by its rainfall note: a
  // warning met in one event stays in sight after the scan has gone on, and the warning alert
  // never points at a window that no longer holds it.
  const TMesgLog& log = MessageLog();
  if (project.CalcEvents && log.MesgProject() == &project && !log.Lines().empty()) {
    const TMesgQuantitiesScope quantities;
    ShowCalcMessage(project.RainfallNote(true), &project, nullptr, "Current", false);
  } else {
    ShowCalcMessage({}, &project, nullptr, "Current", false);
    project.PostCalcNotes();
  }
}

// Where the user stopped the run, in the message window: the first node the run left not
// calculated, or the time step that was not reached.
void PostStop(const ECalcStopped& stop, TProject& project) {
  const std::string text =
      stop.Node ? "Calculation stopped by the user at " + stop.Node->GetLabelWithName()
                : "Calculation stopped by the user at time step " + IntToStr(stop.Step + 1) +
                      " of " + IntToStr(project.NumSteps());
  ShowCalcMessage(text, &project, stop.Node, "Current", false);
}

// The failure as EnsureCalculated shows it; none for a run the user stopped, whose place the
// message window is told.
std::optional<Exception> FailureOf(const std::exception_ptr& failure, TProject& project) {
  try {
    std::rethrow_exception(failure);
  } catch (const ECalcStopped& stop) {
    PostStop(stop, project);
    return std::nullopt;
  } catch (const Exception& error) {
    return error;
  } catch (const std::exception& error) {
    return Exception(error.what());
  }
}

// A failed or stopped run leaves all its nodes not calculated; a failure is shown, with the place
// of the request that ran it.
void ShowRunFailure(TProject& project, TFlowItemList::const_iterator first,
                    TFlowItemList::const_iterator last, const std::exception_ptr& failure,
                    const std::string& place = {}) {
  TCalcWatch::RunFailed();
  for (; first != last; ++first) first->Node->SetCalculated(false);
  std::optional<Exception> shown = FailureOf(failure, project);
  if (!shown) return;
  if (!place.empty()) shown->Message += "\r\r" + place;
  ShowMessageDlg(shown->Message, mtError, mbOK, {}, mrNone, 0, shown->HelpContext);
}

// The flags of one call, the same for every node of a run's step.
TCalcStep StepCall(int32_t step, int32_t stepCount, int32_t subInterval, int32_t subIntervalCount,
                   bool simRoute) {
  TCalcStep call;
  call.Step = step;
  // Under Sim-Route each node sums what its upstream nodes computed at the previous step.
  call.InflowStep = (simRoute && step >= 0) ? step - 1 : step;
  call.SubInterval = subInterval;
  call.SubIntervalCount = subIntervalCount;
  call.FirstStep = step < 1;
  call.LastStep = step < 0 || step + 1 == stepCount;
  call.FirstSubInterval = subInterval < 2;
  call.LastSubInterval = subInterval < 1 || subInterval == subIntervalCount;
  call.Initial = call.FirstStep && call.FirstSubInterval;
  call.Final = call.LastStep && call.LastSubInterval;
  if (call.Final && step >= 0 && call.InflowStep != step) call.EndInflowStep = step;
  return call;
}

// Rethrows the failure being handled with the node's label before its text.
[[noreturn]] void RethrowNamed(const TNode& node) {
  try {
    throw;
  } catch (const Exception& error) {
    throw Exception(node.GetLabel() + " " + error.Message, error.HelpContext);
  } catch (const std::exception& error) {
    throw Exception(node.GetLabel() + " " + error.what());
  }
}

// The node's calculation call, a failure in it named after the node.
void CalculateNamed(TNode& node, const TCalcStep& call) {
  try {
    node.Calculate(call);
  } catch (...) {
    RethrowNamed(node);
  }
}

// Runs the order step by step, each step across every node, from its upstream series set up once.
void RunStepByStep(const TFlowItemList& order, const TCalcRunSetup& setup, int alreadyDone,
                   int calculable);

}  // namespace

bool TNode::EnsureCalculated(const std::string& failurePlace) {
  CalcOrder.clear();
  if (Calculated) return true;
  TBusyCursorScope busy;
  TCalcWatch watch;
  THugePagesForCalculation hugePages;
  // What is not an exception of ours or the library's goes on up.
  std::exception_ptr failure;
  try {
    RunCalculation();
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (failure) ShowRunFailure(*Project, CalcOrder.begin(), CalcOrder.end(), failure, failurePlace);
  CalcOrder.clear();
  return !failure;
}

void TNode::RunCalculation() {
  const TCalcRunSetup setup = Project->PrepareCalculationRun();
  TCalcWatch::RunStarted();
  PostPendingNotes(*Project);
  const int calculable = Project->NodeCount(true);
  const int alreadyDone = Project->CalculatedCount();
  SetCalcProgressRatio(alreadyDone, calculable);

  // Every node starts the run unvisited with stale lists; each is reset as the run first touches
  // it (JoinRun), so a run costs what its own nodes cost.
  ++Project->CalcRunNumber;
  BuildCalcOrder(CalcOrder);

  if (setup.Dynamic) {
    // Every step reads one ordinate of each runoff that feeds the run: each is worked out once.
    const TRunoffsHeldForRun heldRunoffs;
    RunStepByStep(CalcOrder, setup, alreadyDone, calculable);
  } else if (!RunOrderApart(CalcOrder, alreadyDone, calculable)) {
    for (std::size_t i = 0; i < CalcOrder.size(); ++i) {
      StopIfEndRequested();
      if (CalcStopAsked()) throw ECalcStopped(CalcOrder[i].Node);
      CalcOrder[i].Node->CalculateStep(-1, 0, -1, 1);
      SetCalcProgressRatio(alreadyDone + static_cast<double>(i) + 1, calculable);
    }
  }
}

namespace {

// EnsureEachCalculated as one run over threads; none, with nothing shown or done, when the nodes
// are to be calculated in turn.
std::optional<bool> EachCalculatedApart(const std::vector<TNode*>& nodes) {
  if (nodes.empty()) return std::nullopt;
  TProject& project = *nodes.front()->Project;
  // Nothing the user sees happens before the run is known to go apart: otherwise the nodes are
  // calculated in turn, which meets any failure here again in its place.
  TFlowItemList order;
  // Where each node's own run would end in the order.
  std::vector<std::size_t> runEnds;
  try {
    if (project.PrepareCalculationRun().Dynamic) return std::nullopt;
    ++project.CalcRunNumber;
    for (TNode* node : nodes) {
      if (node->Project != &project) return std::nullopt;
      // A node placed by an earlier node's run is calculated by then, as it would have been.
      if (node->Calculated) continue;
      const std::size_t before = order.size();
      node->BuildCalcOrder(order);
      if (order.size() > before) runEnds.push_back(order.size());
    }
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (order.empty() || !OrderRunsApart(order)) return std::nullopt;
  // Both are held until the nodes' posts have been shown, which is the calculation's peak: the
  // room left for their growth would add to it.
  order.shrink_to_fit();
  runEnds.shrink_to_fit();
  TBusyCursorScope busy;
  THugePagesForCalculation hugePages;
  TCalcWatch::RunStarted();
  PostPendingNotes(project);
  const int calculable = project.NodeCount(true);
  const int alreadyDone = project.CalculatedCount();
  SetCalcProgressRatio(alreadyDone, calculable);
  std::size_t failedAt = 0;
  const std::exception_ptr failure = RunApart(order, alreadyDone, calculable, failedAt);
  if (!failure) return true;
  // The run of the node that failed is undone, and the failure shown, as that node's own
  // calculation would have done; the runs before it stand.
  std::size_t start = 0;
  for (const std::size_t end : runEnds) {
    if (failedAt < end) {
      ShowRunFailure(project, order.begin() + static_cast<std::ptrdiff_t>(start),
                     order.begin() + static_cast<std::ptrdiff_t>(end), failure);
      break;
    }
    start = end;
  }
  return false;
}

}  // namespace

bool EnsureEachCalculated(const std::vector<TNode*>& nodes) {
  // One calculation to the user: its nodes' runs in turn show in one batch, not one a node.
  TCalcWatch watch;
  if (const std::optional<bool> apart = EachCalculatedApart(nodes)) return *apart;
  // And one to the heap: finding where its free top starts walks every free block of the heap,
  // which, at each of thousands of nodes' runs, cost more than the runs themselves.
  THugePagesForCalculation hugePages;
  for (TNode* node : nodes)
    if (!node->EnsureCalculated()) return false;
  return true;
}

void TNode::JoinRun() {
  if (FRunNumber == Project->CalcRunNumber) return;
  FRunNumber = Project->CalcRunNumber;
  InflowListValid = false;
  TargetListValid = false;
  VisitCount = 0;
  LastStep = -1;
}

void TNode::BuildCalcOrder(TFlowItemList& order) {
  JoinRun();
  if (Calculated || VisitCount == -1) return;
  BuildInflowList();
  if (++VisitCount == LoopVisitCount) {
    // Under Sim-Route loops are legal: the one-step lag on every inflow breaks them.
    if (UsesSimRoute()) return;
    throw Exception("Illegal loop involving " + GetLabel(), LoopHelp);
  }
  for (const TFlowItem& upstream : InflowList) upstream.Node->BuildCalcOrder(order);
  if (Project->HasFlowPulls()) {
    // The nodes it refers to, found by their numbers rather than by asking every node.
    TStringList numbers;
    AddReferencedNumbers(numbers);
    std::vector<TNode*> referred;
    for (const std::string& number : numbers)
      for (TNode* node : Project->Nodes.FindAll(number))
        if (node != this) referred.push_back(node);
    TNodeList::SortInListOrder(referred);
    for (TNode* node : referred) node->BuildCalcOrder(order);
  }
  if (VisitCount == -1) return;
  order.push_back({this, 0});
  VisitCount = -1;
  // A node that reads its tailwater from downstream pulls those nodes into the same run.
  if (UsesDownstreamStage(true)) {
    BuildTargetList();
    for (const TFlowItem& target : TargetList) {
      target.Node->JoinRun();
      if (target.Node->HasStage() && target.Node->VisitCount == 0)
        target.Node->BuildCalcOrder(order);
    }
  }
}

// An upstream outflow as the steps of a run read it. A series that stays as it is while the run
// lasts (its node was calculated before) has its time base read once, and where it keeps its
// ordinates elsewhere, as a runoff worked out again, is read in place: each ordinate as the series
// gives it, bit for bit, without asking its source at every step.
class TStepSeries {
public:
  TStepSeries(const THydro& series, bool fixedForRun) : FSeries(&series), FFixed(fixedForRun) {
    if (!FFixed) return;
    FCount = series.Count();
    FT0 = series.T0();
    FDt = series.Dt();
    const THydroSource* source = series.Source();
    FBetween = source ? source->Data() : nullptr;
    if (!FBetween) return;
    FFirst = series.StoredFirst();
    FLast = FFirst + series.StoredCount();
    if (FFirst > 0) FLead = series.GetValue(0);
    if (FLast < FCount) FTrail = series.GetValue(FCount - 1);
  }
  const THydro& Series() const { return *FSeries; }
  // Whether the ordinate the run reads at every index of a series of count ordinates from t0
  // every dt seconds is this one's at that index, as a sum on that time base takes it: with the
  // same time base and length, or with no ordinates (each reads 0 and adds nothing). One the run
  // writes has the run's time base from its first call on, and no ordinates until written.
  bool ReadsOnBase(double t0, double dt, int32_t count) const {
    if (Count() == 0) return FFixed || (FSeries->T0() == t0 && FSeries->Dt() == dt);
    return Count() == count && T0() == t0 && Dt() == dt;
  }
  int32_t Count() const { return FFixed ? FCount : FSeries->Count(); }
  double T0() const { return FFixed ? FT0 : FSeries->T0(); }
  double Dt() const { return FFixed ? FDt : FSeries->Dt(); }
  double GetValue(int32_t i) const {
    if (!FBetween || i < 0 || i >= FCount) return FSeries->GetValue(i);
    if (i < FFirst) return FLead;
    return i < FLast ? FBetween[i - FFirst] : FTrail;
  }

private:
  const THydro* FSeries;
  bool FFixed;
  int32_t FCount = 0;
  double FT0 = 0;  // s
  double FDt = 0;  // s
  const double* FBetween = nullptr;  // ordinates FFirst..FLast - 1; null: read from the series
  int32_t FFirst = 0;
  int32_t FLast = 0;
  double FLead = 0;   // ordinates before FFirst
  double FTrail = 0;  // ordinates from FLast on
};

namespace {

// A step's ordinate of the inflow, summed in the order of the upstream outflows as adding each
// to the inflow in turn would (0 + the first + the second ...), and stored once. The inflow's
// time base stays as it is until then.
class TStepInflowSum {
public:
  TStepInflowSum(THydro& inflow, int32_t index)
      : FInflow(inflow), FIndex(index), FCount(inflow.Count()), FT0(inflow.T0()),
        FDt(inflow.Dt()), FInRange(index >= 0 && index < FCount) {}
  void Add(const THydro& outflow) { Add(TStepSeries(outflow, false)); }
  void Add(const TStepSeries& outflow) {
    const int32_t count = outflow.Count();
    if (count == 0) return;
    if (!FInRange) {
      FInflow.AddHydro(outflow.Series(), FIndex);  // refuses an index past the inflow's end
      return;
    }
    const bool sameBase = FT0 == outflow.T0() && FDt == outflow.Dt() && FCount == count;
    FSum += sameBase ? outflow.GetValue(FIndex) : outflow.Series().ValueAt(FInflow.TimeAt(FIndex));
    FAdded = true;
  }
  void Store() {
    if (!FAdded) return;
    FInflow.Invalidate();
    FInflow.SetValue(FIndex, FSum);
  }

private:
  THydro& FInflow;
  int32_t FIndex;
  int32_t FCount;
  double FT0;  // s
  double FDt;  // s
  bool FInRange;
  bool FAdded = false;
  double FSum = 0;
};

}  // namespace

namespace {

// How a node's calls between a run's first and last form its inflow ordinate, worked out once the
// run's first call has reset every series of the run. Where every upstream outflow reads on the
// inflow's time base and length (or has no ordinates), a step's ordinate is the sum of theirs at
// its index, taken as adding each to the inflow in turn takes it (0 + the first + the second
// ...), stored straight into the inflow; the rest look at each series at every step, as a node's
// first and last calls do. A node that does nothing between the ends and takes no inflow (a
// subcatchment) only moves its last step.
class TBetweenCall {
public:
  TBetweenCall(TNode& node, bool idle, const TStepSeries* first, const TStepSeries* last,
               int32_t steps)
      : FNode(&node), FFirst(first), FLast(last) {
    THydro& inflow = *node.Inflow;
    FT0 = inflow.T0();
    FDt = inflow.Dt();
    FCount = inflow.Count();
    FWay = idle ? TWay::Idle : TWay::LookUp;
    if (idle || steps <= 0 || FCount != steps) return;
    for (const TStepSeries* series = first; series != last; ++series)
      if (!series->ReadsOnBase(FT0, FDt, FCount)) return;
    FWay = TWay::Plain;
    // Ordinates stored step by step leave the figures as they were: they are forgotten as the
    // steps start and again as they end.
    inflow.Invalidate();
  }

  void Run(const TCalcStep& call) const {
    switch (FWay) {
      case TWay::Idle: FNode->LastStep = call.Step; return;
      case TWay::LookUp: FNode->CalculateBetween(call, FFirst); return;
      case TWay::Plain:
        Sum(call.InflowStep);
        CalculateNamed(*FNode, call);
        FNode->LastStep = call.Step;
        return;
    }
  }
  void EndSteps() const {
    if (FWay == TWay::Plain) FNode->Inflow->Invalidate();
  }

private:
  enum class TWay : uint8_t { Idle, LookUp, Plain };

  // The plain sum of the upstream ordinates at at, stored at at; none before the first step's
  // (Sim-Route's first step takes in none). at is below the inflow's count: every step is.
  void Sum(int32_t at) const {
    if (at < 0) return;
    THydro& inflow = *FNode->Inflow;
    assert(inflow.Count() == FCount && inflow.T0() == FT0 && inflow.Dt() == FDt &&
           "only the run's first call sets the inflow's length and time base");
    double sum = 0;
    for (const TStepSeries* series = FFirst; series != FLast; ++series) {
      assert(series->ReadsOnBase(FT0, FDt, FCount) &&
             "a series the run writes keeps its time base and length from its first call");
      sum += series->GetValue(at);
    }
    inflow.SetValue(at, sum);
  }

  TNode* FNode;
  const TStepSeries* FFirst;  // the upstream outflows, in the order of the node's InflowList
  const TStepSeries* FLast;
  double FT0 = 0;  // s; the inflow's as the steps between start
  double FDt = 0;  // s
  int32_t FCount = 0;
  TWay FWay;
};

// The calls between the ends of a run's order, worked out as its first call ends. Whether every
// upstream node has run by the time a node reads it is checked then, once for the whole order:
// the order places every node after those it reads (Sim-Route reads each a step late, loops and
// all), and each node in it runs at every step.
class TBetweenCalls {
public:
  TBetweenCalls() = default;
  TBetweenCalls(const TBetweenCalls&) = delete;
  TBetweenCalls& operator=(const TBetweenCalls&) = delete;
  ~TBetweenCalls() { End(); }

  void Start(const TFlowItemList& order, const std::vector<char>& idle,
             const std::vector<TStepSeries>& series, const std::vector<std::size_t>& starts,
             int32_t steps) {
    FCalls.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
      TNode& node = *order[i].Node;
      // Each node of the order has run its first call, which joined every upstream node to the
      // run.
      for (const TFlowItem& item : node.InflowList) {
        const TNode& upstream = *item.Node;
        if (!upstream.Calculated && upstream.LastStep < 0)
          throw InternalError(upstream.GetLabel() + " not updated before " + node.GetLabel());
      }
      FCalls.emplace_back(node, idle[i] != 0, series.data() + starts[i],
                          series.data() + starts[i + 1], steps);
    }
  }
  void Run(const TCalcStep& call) const {
    for (const TBetweenCall& between : FCalls) between.Run(call);
  }
  // As the steps between end, whether the last call follows or the run fails.
  void End() {
    for (const TBetweenCall& between : FCalls) between.EndSteps();
    FCalls.clear();
  }

private:
  std::vector<TBetweenCall> FCalls;
};

// Node-steps of a run step by step between two turns of the interface (the user's stop, the
// progress bar), and between two asks for the calculation's sound, which plays on while asked for
// again: a few times a second either way. A run of one subcatchment has its turn once.
constexpr double NodeStepsPerTurn = 4096;
constexpr double NodeStepsPerSound = 262144;

// Every how many steps a run of this many nodes does what comes once in so many node-steps.
int32_t StepsPer(double nodeSteps, std::size_t nodes) {
  return static_cast<int32_t>(std::max(1.0, std::ceil(nodeSteps / static_cast<double>(nodes))));
}

void RunStepByStep(const TFlowItemList& order, const TCalcRunSetup& setup, int alreadyDone,
                   int calculable) {
  // Each node's upstream outflows as the steps read them, set up once for the run: node i's are
  // series[starts[i]] .. series[starts[i + 1] - 1], in the order of its InflowList. A node that
  // does nothing between the run's first and last call and takes no inflow (a subcatchment) only
  // moves its last step then.
  std::vector<TStepSeries> series;
  std::vector<std::size_t> starts;
  std::vector<char> idleBetweenEnds;
  starts.reserve(order.size() + 1);
  idleBetweenEnds.reserve(order.size());
  for (const TFlowItem& item : order) {
    starts.push_back(series.size());
    for (const TFlowItem& upstream : item.Node->InflowList)
      series.emplace_back(upstream.Node->GetOutflow(upstream.Outflow), upstream.Node->Calculated);
    idleBetweenEnds.push_back(item.Node->InflowList.empty() && !item.Node->CalculatesBetweenEnds());
  }
  starts.push_back(series.size());
  const bool simRoute = !order.empty() && order.front().Node->UsesSimRoute();
  // A run of such nodes alone (a subcatchment's own) has nothing to do between its first step and
  // its last.
  const bool idleBetween = std::all_of(idleBetweenEnds.begin(), idleBetweenEnds.end(),
                                       [](char idle) { return idle != 0; });
  const double orderLength = static_cast<double>(order.size());
  const double steps = setup.Steps;
  const int32_t stepsPerTurn = StepsPer(NodeStepsPerTurn, order.size());
  const int32_t stepsPerSound = StepsPer(NodeStepsPerSound, order.size());
  TBetweenCalls betweenCalls;
  for (int32_t step = 0; step < setup.Steps; ++step) {
    const bool last = step + 1 == setup.Steps;
    if (step % stepsPerTurn == 0 && CalcStopAsked()) throw ECalcStopped(nullptr, step);
    if (step % stepsPerSound == 0 && !CalcPostsDeferred()) PlayCalcSound();
    if (idleBetween && step > 0 && !last) {
      // Straight on to the last step, as if the steps between had been run.
      step = setup.Steps - 2;
      for (const TFlowItem& item : order) item.Node->LastStep = step;
      continue;
    }
    for (int32_t sub = 1; sub <= setup.SubIntervals; ++sub) {
      StopIfEndRequested();
      const TCalcStep call = StepCall(step, setup.Steps, sub, setup.SubIntervals, simRoute);
      if (!call.Initial && !call.Final) {
        betweenCalls.Run(call);
        continue;
      }
      if (call.Final) betweenCalls.End();
      for (const TFlowItem& item : order) item.Node->CalculateStep(call);
      if (call.Initial && !call.Final)
        betweenCalls.Start(order, idleBetweenEnds, series, starts, setup.Steps);
    }
    if ((step + 1) % stepsPerTurn == 0 || last)
      SetCalcProgressRatio(orderLength * (step + 1) + steps * alreadyDone, steps * calculable);
  }
}

}  // namespace

void TNode::CalculateStep(int32_t step, int32_t stepCount, int32_t subInterval,
                          int32_t subIntervalCount) {
  // A node calculated on a worker thread sounds as its posts are shown.
  if (!CalcPostsDeferred()) PlayCalcSound();
  CalculateStep(StepCall(step, stepCount, subInterval, subIntervalCount, UsesSimRoute()));
}

void TNode::CalculateStep(const TCalcStep& call) {
  if (call.Initial) {
    TuneHeap();
    KeepCalculationOnHugePages();
    ShowCalcMessage("[28] Note: Updating " + GetLabelWithName(), Project, this, "Current", false);
    ResetHydro(*Inflow);
  }
  JoinRun();
  SumInflows(call);
  CalculateNamed(*this, call);
  LastStep = call.Step;
  if (call.Final) FinishRun();
}

void TNode::CalculateBetween(const TCalcStep& call, const TStepSeries* inflowSeries) {
  // The node joined the run on its first call.
  SumStepInflow(call.InflowStep, inflowSeries);
  CalculateNamed(*this, call);
  LastStep = call.Step;
}

void TNode::SumInflows(const TCalcStep& call) {
  BuildInflowList();
  // A sum of piecewise-linear outflows is itself piecewise linear.
  bool piecewiseLinear = !InflowList.empty();
  const int32_t at = call.InflowStep;
  const int32_t end = call.EndInflowStep;
  if (call.Step >= 0 && Inflow->Count() == 0 && !InflowList.empty())
    Inflow->SetLength(Inflow->DefaultLength);
  // The ordinate is summed afresh on every sub-interval.
  for (const int32_t k : {at, end})
    if (k >= 0 && k < Inflow->Count()) Inflow->SetValue(k, 0);
  TStepInflowSum atSum(*Inflow, at), endSum(*Inflow, end);
  for (const TFlowItem& item : InflowList) {
    TNode& upstream = *item.Node;
    upstream.JoinRun();
    const THydro& outflow = upstream.GetOutflow(item.Outflow);
    if (call.Step < 0) {
      if (!upstream.Calculated)
        throw InternalError(upstream.GetLabel() + " not updated before " + GetLabel());
      Inflow->AddHydro(outflow, -1);
    } else {
      if (at >= 0) {
        if (!upstream.Calculated && upstream.LastStep < at)
          throw InternalError(upstream.GetLabel() + " not updated before " + GetLabel());
        atSum.Add(outflow);
      }
      // A node a loop brings in after this one has not let out its last ordinate yet.
      if (end >= 0 && (upstream.Calculated || upstream.LastStep >= end)) endSum.Add(outflow);
    }
    if (call.Final) {
      THydroArea area = upstream.Calculated ? outflow.Area() : UnknownArea;
      if (upstream.GetOutflow(1).Area().IsUnknown()) area = UnknownArea;
      Inflow->AddArea(area);
    }
    piecewiseLinear = piecewiseLinear && outflow.PiecewiseLinear();
  }
  atSum.Store();
  endSum.Store();
  if (call.Final) Inflow->SetPiecewiseLinear(piecewiseLinear);
}

void TNode::SumStepInflow(int32_t at, const TStepSeries* inflowSeries) {
  THydro& inflow = *Inflow;
  if (!InflowList.empty() && inflow.Count() == 0) inflow.SetLength(inflow.DefaultLength);
  if (at < 0) return;
  // The ordinate is summed afresh on every sub-interval (a node's base flow adds to it).
  if (at < inflow.Count()) inflow.SetValue(at, 0);
  if (InflowList.empty()) return;
  // Every upstream node has run by now: the run checked its order as its first call ended.
  TStepInflowSum sum(inflow, at);
  for (std::size_t i = 0; i < InflowList.size(); ++i) sum.Add(inflowSeries[i]);
  sum.Store();
}

void TNode::FinishRun() {
  if (Project->NetFlows && UsesSimRoute()) NetFlows();
  if (HasStage()) CheckDownstreamOfInflows();
  CheckFullVolumes();
  CarryAreas();
  CompactSeries();
  SetCalculated(true);
}

void TNode::CompactSeries() {
  KeepWorkedOutSeries();
  // A series not made has no ordinates: there is nothing to compact or share.
  for (THydro* hydro : {Inflow.get(), OutflowTotal.get()}) hydro->Compact();
  for (const TNodeHydroOnUse* onUse : {&Volume, &Overflow, &Elevation, &Storage})
    if (THydro* hydro = onUse->IfMade()) hydro->Compact();
  for (TOutflow& outflow : Outflows)
    if (THydro* hydro = outflow.Hydro.IfMade()) hydro->Compact();
  // A node's one outflow is its total, and an inflow from one upstream outflow is that outflow:
  // each such pair keeps one copy.
  for (TOutflow& outflow : Outflows)
    if (THydro* hydro = outflow.Hydro.IfMade(); hydro && OutflowTotal->ShareOrdinates(*hydro))
      break;
  if (InflowList.size() == 1) {
    Inflow->ShareOrdinates(InflowList.front().Node->GetOutflow(InflowList.front().Outflow));
  } else if (InflowList.size() > 1 && !UsesSimRoute()) {
    // An inflow of several outflows is their sum, step by step (Sim-Route lags it a step): it
    // keeps theirs and adds them again where read.
    std::vector<THydro*> parts;
    parts.reserve(InflowList.size());
    for (const TFlowItem& item : InflowList) parts.push_back(&item.Node->GetOutflow(item.Outflow));
    Inflow->KeepOrdinatesAsSum(parts);
  }
}

void TNode::CheckDownstreamOfInflows() {
  for (const TFlowItem& item : InflowList) {
    const std::size_t before = Messages.size();
    item.Node->CheckDownstream(Messages, item.Outflow, *this);
    for (std::size_t i = before; i < Messages.size(); ++i)
      ShowCalcMessage(FormatMessage(Messages[i]), Project, this, "Current", false);
  }
}

void TNode::CheckFullVolumes() {
  const auto incomplete = [](const THydro& hydro) {
    return hydro.Count() > 0 && !hydro.IsComplete();
  };
  FullVolumes = !incomplete(*Inflow);
  for (int i = 1; i < OutflowCount; ++i)
    if (const THydro* outflow = Outflows[i].Hydro.IfMade(); outflow && incomplete(*outflow))
      FullVolumes = false;
  if (!FullVolumes)
    ShowCalcMessage("[37] Hint: Longer time span advised for full volumes", Project, nullptr,
                   "Current", true);
}

void TNode::CarryAreas() {
  THydro& primary = *Outflows[1].Hydro;
  THydro* secondary = Outflows[2].Hydro.IfMade();  // one not made has no ordinates
  primary.SetArea(Inflow->Area());
  THydroArea own;
  GetArea(own);
  primary.AddArea(own);
  if (AreaMult < 1 && secondary && secondary->Count() > 0) {
    const THydroArea total = primary.Area();
    if (total.Total > 0) {
      primary.SetArea(ScaleHydroArea(total, AreaMult));
      secondary->SetArea(ScaleHydroArea(total, 1 - AreaMult));
    } else if (total.IsUnknown()) {
      secondary->SetArea(UnknownArea);
    }
  }
}

void TNode::ResetHydro(THydro& hydro) const {
  hydro.ResetForRun(Project->TimeSpanStart, Project->TimeInc, Project->NumSteps());
}

void TNode::ResetHydro(TNodeHydroOnUse& hydro) const {
  hydro.ResetForRun(Project->TimeSpanStart, Project->TimeInc, Project->NumSteps());
}

bool TNode::UsesSimRoute() const { return Project->PondMethod == TPondMethod::SimRoute; }

bool TNode::TargetsRunAfter(int32_t step) {
  BuildTargetList();
  for (const TFlowItem& target : TargetList) {
    target.Node->JoinRun();
    if (target.Node->LastStep >= step) return false;
  }
  return true;
}

bool TNode::AutoCalculate() {
  if (AutoCalcOn() && ReportCount() > 0) return EnsureCalculated();
  return true;
}

void TNode::NetFlows() {
  BuildInflowList();
  BuildTargetList();
  for (const TFlowItem& in : InflowList) {
    if (CountOf(InflowList, in.Node) != 1) continue;
    for (const TFlowItem& out : TargetList) {
      if (out.Node != in.Node || CountOf(TargetList, out.Node) != 1) continue;
      TNode& other = *in.Node;
      THydro& mine = GetOutflow(out.Outflow);
      THydro& theirs = other.GetOutflow(in.Outflow);
      for (int32_t k = 0; k < mine.Count(); ++k) {
        const double a = mine.GetValue(k);
        const double b = theirs.GetValue(k);
        double amount = 0;
        if (a > b && b > 0)
          amount = b;
        else if (a <= b && a > 0)
          amount = a;
        if (amount == 0) continue;
        for (THydro* hydro : {Inflow.get(), &mine, OutflowTotal.get(), other.Inflow.get(), &theirs,
                              other.OutflowTotal.get()}) {
          const bool isTotal = hydro == OutflowTotal.get() || hydro == other.OutflowTotal.get();
          if (isTotal && hydro->Count() == 0) continue;
          hydro->AddConstant(k, -amount);
        }
      }
    }
  }
}

void TNode::WarnQoutExceedsQin(double peakOutflow) {
  const double tolerance = Project->GetUnit("Flow1").Resolution() / 5;
  if (Inflow->GetSmoothPeak().Value + tolerance >= peakOutflow) return;
  AddMessage(ByMode(Project->RoutingMode(),
                    "[88] Warning: Qout>Qin may require smaller dt or Finer Routing",
                    "[90] Warning: Qout>Qin may require smaller dt or Finer Routing",
                    "[89] Warning: Qout>Qin may require smaller dt"));
}

void TNode::WarnOscillations(double allowed, double found) {
  const double severity = std::nearbyint(found - allowed);
  if (severity <= 0) return;
  AddMessage(ByMode(Project->RoutingMode(),
                    "[85] Warning: Oscillations may require smaller dt or Finer Routing",
                    "[87] Warning: Oscillations may require smaller dt or Finer Routing",
                    "[86] Warning: Oscillations may require smaller dt") +
             " (severity=" + IntToStr(static_cast<int64_t>(severity)) + ")");
}
