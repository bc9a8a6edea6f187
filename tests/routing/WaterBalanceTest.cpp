// Every routing method keeps every drop: each small network of the balance fixtures is opened as
// a user opens a project and routed at steps from 15 s to 900 s by every pair of methods a project
// accepts. What entered the network (runoff, base flow, link hydrographs, a link's multiplier, the
// storage ponds and reaches start with), each counted from its own input, must have left it (to no node, or
// discarded), be in transit in a lagged link, or be stored when the run ends. No node holds less
// than nothing at any step, a pond lets out no more than comes in and its start can release, a
// reach no more than its section carries at the depth it reaches, each diversion's branches carry
// what the link's rule gives them, and a storm scaled up gives no less anywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "PrintedRowHelpers.h"
#include "platform/MessageDialog.h"
#include "project/Csv.h"
#include "project/Hydro.h"
#include "project/Node.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "project/ShellServices.h"
#include "project/Sutils.h"
#include "project/Uunits.h"
#include "routing/Pond.h"
#include "routing/Reach.h"
#include "runoff/ExtData.h"
#include "runoff/Link.h"

namespace {

namespace fs = std::filesystem;

// Water made or lost by a routing method, as a share of all that entered the network.
constexpr double BalanceShare = 0.001;
// Storage below empty: rounding only.
constexpr double EmptyShare = 1e-9;
// What a reach still holds once its outflow has stopped, as a share of all that entered; an
// outflow has stopped when it has fallen below StoppedShare of its peak (a flat channel still
// draining by storage indication has not).
constexpr double StoppedShare = 1e-6;
// A pond's routing table reads a flow between its rows within this share of it.
constexpr double TableShare = 0.01;
// A pond's peak outflow and a reach's against what they can pass: routing tables interpolated
// linearly between rows that lie a hundredth of their range apart.
constexpr double PeakShare = 0.01;
// A diversion's branches against the link's rule, and what a node receives against what is sent
// to it: rounding, and the interpolation of a lag.
constexpr double BranchShare = 1e-6;
// A pond's outflow against the share of its devices routed to it, as a share of all it let out;
// and how near all its devices pass at a level must be to what it let out for the shares to
// count there.
constexpr double DeviceShare = 0.01;
// The metamorphic storm is this many times the network's own; a node's peak or volume may fall
// by this share of itself only by rounding.
constexpr double StormScale = 1.5;
constexpr double ScaledShare = 1e-9;

// Steps from one at which every method is accurate to ones at which the explicit methods are not.
const double Steps[] = {15, 60, 300, 600, 900};
// The step of the metamorphic case and of the coverage run.
constexpr double OneStep = 300;

struct TMethodPair {
  TReachMethod Reach;
  TPondMethod Pond;
  std::string Name() const { return ReachMethodToStr(Reach) + " with " + PondMethodToStr(Pond); }
};

// Every pair of methods a project calculates with, from the methods' own enumerations.
std::vector<TMethodPair> AcceptedPairs() {
  std::vector<TMethodPair> pairs;
  TProject project;
  for (int r = 0; r < ReachMethodCount; ++r)
    for (int p = 0; p < PondMethodCount; ++p) {
      project.ReachMethod = static_cast<TReachMethod>(r);
      project.PondMethod = static_cast<TPondMethod>(p);
      try {
        project.CheckRoutingMethods();
        pairs.push_back({project.ReachMethod, project.PondMethod});
      } catch (const Exception&) {
        // a pair the program refuses to run
      }
    }
  return pairs;
}

// The folder of the networks still surcharged when their span ends: much of their water is then
// still held back above their full pipes.
constexpr const char* EndingFull = "ending-full";
// The folder of the networks whose span ends while their water still moves: inflows and
// outflows differ at the last ordinate, and what each node has taken in by then and not let out
// is in its storage at the end.
constexpr const char* EndingMidFlow = "ending-mid-flow";

bool InFolder(const std::string& file, const char* folder) {
  return fs::path(file).parent_path().filename() == folder;
}
bool EndsFull(const std::string& file) { return InFolder(file, EndingFull); }
bool EndsMidFlow(const std::string& file) { return InFolder(file, EndingMidFlow); }

// The balance networks, those that end full, and the surcharge cases' metric site: a network in metric units, and
// one of several events.
std::vector<std::string> BalanceNetworks() {
  const fs::path routing = fs::path(PLUVEXIS_FIXTURES) / "routing";
  std::vector<std::string> files;
  for (const fs::path& folder :
       {routing / "balance", routing / "balance" / EndingFull, routing / "balance" / EndingMidFlow})
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().extension() == ".pxp") files.push_back(entry.path().string());
  files.push_back((routing / "reach-surcharge" / "MetricPipe450.pxp").string());
  std::sort(files.begin(), files.end());
  return files;
}

std::string NetworkName(const std::string& file) { return fs::path(file).stem().string(); }

double VolumeOf(const THydro* hydro) { return hydro ? hydro->GetVolume().Value : 0; }

// The ordinates of a run the account counts: all of them. Sim-Route takes each inflow in a step
// late; what arrives at the last ordinate, and what leaves there, is counted in the end storage.
int32_t CountedOrdinates(const TProject& project) { return project.NumSteps(); }

// The volume of the counted ordinates of a series.
double CountedVolume(const THydro* hydro, const TProject& project) {
  if (!hydro) return 0;
  const int32_t count = std::min(hydro->Count(), CountedOrdinates(project));
  double sum = 0;
  for (int32_t k = 0; k < count; ++k) sum += hydro->GetValue(k);
  return sum * hydro->Dt();
}
double PeakOf(const THydro& hydro) { return hydro.Count() > 0 ? hydro.GetPeak().Value : 0; }

// "The outflow": the total, or the primary outflow when the total has no ordinates.
const THydro& OutflowOf(const TNode& node) {
  return node.OutflowTotal->Count() > 0 ? *node.OutflowTotal : node.GetOutflow(1);
}

double SpanVolume(const TProject& project, double flow) {
  return flow * CountedOrdinates(project) * project.TimeInc;
}

// ---- Links: their sources and what each branch carries, from the link's own data ----

// The source hydrograph a link's data hold for the current event, as its table or file gives it;
// none for a link without one.
std::unique_ptr<THydro> SourceOf(const TLink& link) {
  auto source = std::make_unique<THydro>("Source");
  if (link.LinkType == TLinkType::Manual) {
    if (const THydro* table = link.CurrentManualHydrograph()) source->CopyFrom(*table, true);
  } else if (link.LinkType == TLinkType::File) {
    const TExtData data(link.File, *link.Project);
    source->CopyFrom(data.FindHydro(link.FileHydro, link.Project->CurrentEventName()), true);
  }
  return source;
}

// A link's source: the volume of its ordinates within the run's span, on its own time base
// stretched by the link's time multiplier.
double LinkSourceOf(const TNode& node) {
  const auto* link = dynamic_cast<const TLink*>(&node);
  if (!link) return 0;
  const std::unique_ptr<THydro> source = SourceOf(*link);
  const TProject& project = *node.Project;
  const double dt = source->Dt() * link->TimeMult;
  const double last = project.TimeAtStep(CountedOrdinates(project) - 1);
  double volume = 0;
  for (int32_t i = 0; i < source->Count(); ++i) {
    const double t = (source->T0() + i * source->Dt()) * link->TimeMult;
    if (t >= project.TimeSpanStart && t <= last) volume += source->GetValue(i) * dt;
  }
  return volume;
}

// The flow a link's inflow gives the primary outflow at ordinate k, by the way it diverts; the
// whole flow when it does not. A link diverting more than one way is not a balance fixture's.
double PrimaryByRule(const TLink& link, const std::vector<TLinkDiversion>& ways, double flow,
                     double t, double dt, double passedBefore) {
  if (ways.empty()) return flow * link.DischMult;
  switch (ways.front()) {
    case TLinkDiversion::Threshold: return std::max(0.0, flow - link.Threshold);
    case TLinkDiversion::FlowLimit: return std::min(link.FlowLimit, flow);
    case TLinkDiversion::Multiplier: return flow * link.DischMult;
    // The interval from t to t + dt passes the share of it after the start, or before the end.
    case TLinkDiversion::TimeStart: return flow * std::clamp((t + dt - link.TimeStart) / dt, 0.0, 1.0);
    case TLinkDiversion::TimeEnd: return flow * std::clamp((link.TimeEnd - t) / dt, 0.0, 1.0);
    case TLinkDiversion::Slice: return std::min(flow, std::max(0.0, link.SliceVol - passedBefore) / dt);
  }
  return flow;
}

std::vector<TLinkDiversion> WaysOf(const TLink& link) {
  std::vector<TLinkDiversion> ways;
  for (int kind = 0; kind < LinkDiversionCount; ++kind)
    if (link.Diverts(static_cast<TLinkDiversion>(kind))) ways.push_back(static_cast<TLinkDiversion>(kind));
  return ways;
}

// What a link's branches carry by its rule, from its inflow (its source included): the primary
// and secondary volumes, what its multiplier adds, and what its lag still carries at the end.
struct TBranches {
  double Primary = 0;
  double Secondary = 0;
  double Multiplied = 0;
  double InTransit = 0;
};

TBranches BranchesOf(const TLink& link) {
  TBranches branches;
  const THydro& inflow = *link.Inflow;
  const double dt = link.Project->TimeInc;
  const int32_t count = link.Project->NumSteps();
  const std::vector<TLinkDiversion> ways = WaysOf(link);
  // Under Sim-Route every node takes its inflow a step late.
  const int32_t late = link.UsesSimRoute() ? 1 : 0;
  for (int32_t k = 0; k < count; ++k) {
    const double t = link.Project->TimeAtStep(k);
    const double taken = inflow.TimeAt(k - late) - link.TimeLag;
    const double flow = link.TimeLag > 0 ? inflow.ValueAt(taken) : inflow.GetValue(k - late);
    const double primary = PrimaryByRule(link, ways, flow, t, dt, branches.Primary);
    branches.Primary += primary * dt;
    if (!ways.empty()) branches.Secondary += std::max(0.0, flow - primary) * dt;
    branches.Multiplied += std::max(0.0, primary - flow) * dt;
  }
  // The inflow of the last lag has not come out within the ordinates counted: the last outflow
  // reads the inflow lag + late steps before the last ordinate, between two ordinates where
  // the lag is no whole number of steps, and each ordinate after that position is still in the
  // link, the one it falls beside by the share of its step not yet read. (Under Sim-Route the
  // last ordinate is the link's own at the end.) Nor has what the lag read before the first
  // ordinate, where the series is nothing: the first ordinate's share before the position the
  // first outflow reads.
  const int32_t counted = CountedOrdinates(*link.Project);
  const double behind = late + link.TimeLag / dt;  // steps
  for (int32_t k = 0; k < counted - late; ++k)
    branches.InTransit += std::clamp(behind - (counted - 1 - k), 0.0, 1.0) * inflow.GetValue(k) * dt;
  if (const double share = behind - std::floor(behind); link.TimeLag > 0 && share > 0 && counted > behind)
    branches.InTransit += (1 - share) * inflow.GetValue(0) * dt;
  return branches;
}

double MultipliedOf(const TNode& node) {
  const auto* link = dynamic_cast<const TLink*>(&node);
  return link ? BranchesOf(*link).Multiplied : 0;
}

double InTransitOf(const TNode& node) {
  const auto* link = dynamic_cast<const TLink*>(&node);
  return link ? BranchesOf(*link).InTransit : 0;
}

// ---- The water account ----

double RunoffOf(const TNode& node) {
  return node.Type == ntSubcat ? CountedVolume(node.Outflows[1].Hydro.IfMade(), *node.Project) : 0;
}

bool TakesBaseFlow(const TNode& node) {
  return (node.Type == ntReach || IsPondType(node.Type)) && node.IsDescribed();
}

// Reaches and ponds that route take their base flow at every ordinate.
double BaseFlowOf(const TNode& node) {
  return TakesBaseFlow(node) && node.BaseFlow > 0 ? SpanVolume(*node.Project, node.BaseFlow) : 0;
}

// A base flow below zero is an inflow loss: at each ordinate it takes what comes in from the
// nodes above, up to the loss, and never more than comes in.
double InflowLossOf(const TNode& node) {
  if (!TakesBaseFlow(node) || node.BaseFlow >= 0) return 0;
  const TProject& project = *node.Project;
  std::vector<const THydro*> coming;
  for (const TNode* above : project.Nodes)
    for (int i = 1; i < OutflowCount; ++i)
      if (above->Outflows[i].Target == node.Number)
        if (const THydro* outflow = above->Outflows[i].Hydro.IfMade()) coming.push_back(outflow);
  double lost = 0;
  for (int32_t k = 0; k < CountedOrdinates(project); ++k) {
    double flow = 0;
    for (const THydro* outflow : coming)
      if (k < outflow->Count()) flow += outflow->GetValue(k);
    lost += std::min(flow, -node.BaseFlow);
  }
  return lost * project.TimeInc;
}

// Runoff starts with the rain at the first ordinate; whatever else flows into a reach there was
// flowing before the run. A reach routed by storage indication over the whole hydrograph has
// carried it steadily, and starts holding what its stage table holds at the depth of that flow
// (a pipe's full-flow capacity at most); translated, also what it let out a travel time before.
bool RoutesWholeHydrograph(const TReach& reach) {
  const TReachMethod method = reach.Project->ReachMethod;
  return reach.IsDescribed() && reach.Inflow->Count() > 0 &&
         (method == TReachMethod::StorInd || method == TReachMethod::StorIndTrans);
}

// The flow such a reach carried before the run; 0 for any other.
double ReachStartFlow(const TReach& reach) {
  if (!RoutesWholeHydrograph(reach)) return 0;
  const TProject& project = *reach.Project;
  double runoff = 0;
  for (const TNode* node : project.Nodes)
    if (node->Type == ntSubcat)
      for (int i = 1; i < OutflowCount; ++i)
        if (node->Outflows[i].Target == reach.Number)
          if (const THydro* outflow = node->Outflows[i].Hydro.IfMade(); outflow && outflow->Count() > 0)
            runoff += outflow->GetValue(0);
  return std::max(0.0, std::min(reach.Inflow->GetValue(0) - runoff, reach.FlowLimit()));
}

double ReachStartStorage(const TReach& reach) {
  const double flow = ReachStartFlow(reach);
  if (!(flow > 0)) return 0;
  const double inTransit = reach.Project->ReachMethod == TReachMethod::StorIndTrans && reach.MaxVelocity > 0
                               ? flow * reach.Length / reach.MaxVelocity
                               : 0;
  return reach.PropertiesAtDepth(reach.DepthAtFlow(flow)).Storage + inTransit;
}

// What a pond's outlets pass at its start level: the most its start storage can release.
double StartRelease(TPond& pond) {
  if (pond.StartLevel == 0 || pond.Storages.empty()) return 0;
  double flow = 0;
  for (int i = 0; i < OutflowCount; ++i)
    if (pond.HasOutflow(i)) flow += pond.OutflowAtElev(i, -1, fmTrial, pond.StartLevel);
  return flow;
}

// A pond started above its floor holds at the start what its storage holds at that level (a start
// above the storage's top starts at the top): every method stands it there at the first ordinate,
// where its books start.
double StartStorageOf(const TNode& node) {
  if (const auto* reach = dynamic_cast<const TReach*>(&node)) return ReachStartStorage(*reach);
  auto* pond = dynamic_cast<TPond*>(const_cast<TNode*>(&node));
  if (!pond || pond->StartLevel == 0 || pond->Storages.empty()) return 0;
  TPondStorage at;
  pond->StorageAt(false, at, pond->StartLevel);
  return at.Storage;
}

// Outflows 1..3 to no node of the project.
double OutfallOf(const TNode& node) {
  double volume = 0;
  for (int i = 1; i < OutflowCount; ++i)
    if (!node.Project->FindNode(node.Outflows[i].Target))
      volume += CountedVolume(node.Outflows[i].Hydro.IfMade(), *node.Project);
  return volume;
}

double DiscardedOf(const TNode& node) {
  return CountedVolume(node.Outflows[0].Hydro.IfMade(), *node.Project);
}

// What the node holds when its books end, a link what its lag and Sim-Route's step still carry,
// a full pipe with what it detained beyond its section: the program's own figures, which its
// report prints; NodeBalanceFailures checks them against what the node's own data give.
double EndStorageOf(const TNode& node) { return node.EndStorage() + node.EndDetained(); }

// One term of the water account: water entering the network (a source) or leaving it (a sink),
// counted for one node.
struct TTerm {
  const char* Name;
  int Sign;  // +1 a source, -1 a sink
  std::function<double(const TNode&)> Volume;
};

const std::vector<TTerm>& Terms() {
  static const std::vector<TTerm> terms = {
      {"runoff", 1, RunoffOf},
      {"base flow", 1, BaseFlowOf},
      {"link hydrograph", 1, LinkSourceOf},
      {"link multiplier", 1, MultipliedOf},
      {"start storage", 1, StartStorageOf},
      {"outfall", -1, OutfallOf},
      {"discarded", -1, DiscardedOf},
      {"inflow loss", -1, InflowLossOf},
      {"end storage", -1, EndStorageOf},
  };
  return terms;
}

// Where a run's water came from and went, in calculation volume units, with what the checks
// found at each node.
struct TAccount {
  std::vector<double> Terms = std::vector<double>(::Terms().size(), 0.0);
  double Lowest = 0;    // the least any node held at any step
  double Stranded = 0;  // held by reaches whose outflow had stopped when the run ended
  double Unsplit = 0;   // the most a node's outflows missed its total by at any step
  std::string Nodes;    // each node's own terms, for a failure's message

  double Of(std::string_view name) const {
    for (std::size_t t = 0; t < Terms.size(); ++t)
      if (name == ::Terms()[t].Name) return Terms[t];
    ADD_FAILURE() << "no term " << name;
    return 0;
  }
  // What left the network: at an outfall, discarded, or lost from an inflow.
  double Left() const { return Of("outfall") + Of("discarded") + Of("inflow loss"); }
  double Entered() const {
    double in = 0;
    for (std::size_t t = 0; t < Terms.size(); ++t)
      if (::Terms()[t].Sign > 0) in += Terms[t];
    return in;
  }
  double Error() const {
    double error = 0;
    for (std::size_t t = 0; t < Terms.size(); ++t) error += ::Terms()[t].Sign * Terms[t];
    return error;
  }
};

TAccount AccountOf(const TProject& project) {
  TAccount account;
  for (const TNode* node : project.Nodes) {
    if (!IsCalcType(node->Type)) continue;
    std::string own;
    for (std::size_t t = 0; t < Terms().size(); ++t) {
      const double volume = Terms()[t].Volume(*node);
      account.Terms[t] += volume;
      if (volume != 0) own += std::string(", ") + Terms()[t].Name + " " + FloatToStrG(volume, 8);
    }
    account.Nodes += "\n  " + node->GetLabel() + ": in " +
                     FloatToStrG(VolumeOf(node->Inflow.get()), 8) + ", out " +
                     FloatToStrG(VolumeOf(&OutflowOf(*node)), 8) + own;
    if (node->Type == ntSubcat) continue;
    if (const THydro* storage = node->Storage.IfMade())
      for (int32_t k = 0; k < storage->Count(); ++k)
        account.Lowest = std::min(account.Lowest, storage->GetValue(k));
    const THydro& total = *node->OutflowTotal;
    for (int32_t k = 0; k < total.Count(); ++k) {
      double sum = 0;
      for (int i = 0; i < OutflowCount; ++i)
        if (const THydro* outflow = node->Outflows[i].Hydro.IfMade()) sum += outflow->GetValue(k);
      account.Unsplit = std::max(account.Unsplit, std::abs(sum - total.GetValue(k)) * total.Dt());
    }
    const THydro& outflow = node->GetOutflow(1);
    const bool stopped = outflow.Count() == 0 || !(outflow.GetValue(outflow.Count() - 1) >=
                                                   StoppedShare * outflow.GetPeak().Value);
    if (node->Type == ntReach && stopped) account.Stranded += std::abs(EndStorageOf(*node));
  }
  return account;
}

// ---- Limits of single nodes, from their own data ----

// The most a reach's section carries at any depth up to the deepest it reached.
double SectionCapacity(TReach& reach) {
  const THydro* elevation = reach.Elevation.IfMade();
  if (!elevation || elevation->Count() == 0) return 0;
  const double deepest = elevation->GetPeak().Value - reach.InletInvert;
  double capacity = 0;
  constexpr int Depths = 200;
  for (int j = 1; j <= Depths; ++j)
    capacity = std::max(capacity, reach.ComputeAtDepth(deepest * j / Depths).Flow);
  return capacity;
}

bool HasMessage(const TNode& node, std::string_view start) {
  for (int i = 0; i < node.MessageCount(); ++i)
    if (node.GetMessage(i).starts_with(start)) return true;
  return false;
}

// Each failure of a node's limits, one a line.
std::string NodeLimitFailures(const TProject& project) {
  std::string failures;
  for (TNode* node : project.Nodes) {
    const double peakOut = PeakOf(OutflowOf(*node));
    if (auto* pond = dynamic_cast<TPond*>(node); pond && pond->IsDescribed()) {
      // Sub-steps keep a Sim-Route pond to what comes in; storage indication in a pond whose
      // level answers a change of outflow faster than its step overshoots, and must say so.
      const double limit = PeakOf(*pond->Inflow) + StartRelease(*pond);
      const bool warned = !pond->UsesSimRoute() && HasMessage(*pond, "[94] Warning: Peak outflow ");
      if (peakOut > limit * (1 + PeakShare) && !warned)
        failures += "\n  " + node->GetLabel() + " peaks at " + FloatToStrG(peakOut, 6) +
                    " against " + FloatToStrG(limit, 6) + " in and released from the start";
    } else if (auto* reach = dynamic_cast<TReach*>(node); reach && reach->IsDescribed()) {
      const double capacity = SectionCapacity(*reach);
      if (peakOut > capacity * (1 + PeakShare))
        failures += "\n  " + node->GetLabel() + " peaks at " + FloatToStrG(peakOut, 6) +
                    " where its section carries " + FloatToStrG(capacity, 6);
    }
  }
  return failures;
}

// ---- The account of each node ----
// Each node's own books: what it took in (its base flow, inflow loss and link source with it,
// and what a link's multiplier adds) less what it let out by every outflow, and what a lag still
// carries, is what it holds more at the end than at the start. They close whatever the other
// nodes do, so water one node loses and another makes shows here though the network adds up.

// A node's books, against the larger of what it took in and let out: rounding only, the account
// being kept step by step in doubles.
constexpr double NodeShare = 1e-9;

std::string NodeBalanceFailures(const TProject& project) {
  std::string failures;
  for (const TNode* node : project.Nodes) {
    // A subcatchment's outflow is the runoff term's.
    if (!IsCalcType(node->Type) || node->Type == ntSubcat) continue;
    const double in = CountedVolume(node->Inflow.get(), project) + MultipliedOf(*node);
    double out = 0;
    for (int i = 0; i < OutflowCount; ++i) out += CountedVolume(node->Outflows[i].Hydro.IfMade(), project);
    // The books the report prints: they close on the start and end storage it prints beside them.
    TNode& books = const_cast<TNode&>(*node);
    const double held = books.EndStorage() + books.EndDetained() - books.StartStorage();
    if (std::abs(in - out - held) > NodeShare * std::max({1.0, in, out}))
      failures += "\n  " + node->GetLabel() + " took in " + FloatToStrG(in, 10) + ", let out " +
                  FloatToStrG(out, 10) + " and holds " + FloatToStrG(held, 10) + " more";
    // Those storages against the node's own data: where it started, and what a lag carries.
    // A pond's start is read between the rows of its routing table, within its interpolation.
    const double start = StartStorageOf(*node);
    const double interpolated = dynamic_cast<const TPond*>(node) ? TableShare * start : 0;
    if (std::abs(books.StartStorage() - start) > NodeShare * std::max({1.0, in, out}) + interpolated)
      failures += "\n  " + node->GetLabel() + " starts its books with " +
                  FloatToStrG(books.StartStorage(), 10) + " where its data give " + FloatToStrG(start, 10);
    if (const auto* link = dynamic_cast<const TLink*>(node)) {
      const int32_t last = CountedOrdinates(project) - 1;
      const double simRouteStep = link->UsesSimRoute() && last >= 0 ? link->Inflow->GetValue(last) * project.TimeInc : 0;
      const double carried = InTransitOf(*node) + simRouteStep;
      if (std::abs(link->EndStorage() - carried) > NodeShare * std::max({1.0, in, out}))
        failures += "\n  " + node->GetLabel() + " ends carrying " + FloatToStrG(link->EndStorage(), 10) +
                    " where its lag and step carry " + FloatToStrG(carried, 10);
    }
  }
  return failures;
}

// Each routing node's printed books: the start and end storage columns print what the node holds
// where its books start and end, the total outflow what its outflows let out together, and the
// printed inflow less the printed outflows is the printed end less the printed start, each
// figure within its rounding.
std::string PrintedBooksFailures(const TProject& project) {
  std::string failures;
  const TUnit& volume = project.VolumeUnit();
  for (TNode* node : project.Nodes) {
    if (!IsRoutingType(node->Type) || !node->IsDescribed()) continue;
    std::map<std::string, std::string> row = PrintedRow(*node);
    const auto number = [&](const std::string& title) { return StrToFloatDef(row[title], 0) / volume.Factor(); };
    const auto expect = [&](const std::string& title, double value) {
      if (row[title] != volume.FormatValue(value, false))
        failures += "\n  " + node->GetLabel() + " prints " + title + " " + row[title] + " where it holds " +
                    volume.FormatValue(value, false);
    };
    expect("Start Storage", node->StartStorage());
    expect("End Storage", node->EndStorage());
    expect("End Detained", node->EndDetained());
    double out = 0;
    int figures = 3;
    for (int i = 0; i < OutflowCount; ++i)
      if (const std::string title = node->GetOutflow(i).Name + " Volume"; row.contains(title)) {
        out += number(title);
        ++figures;
      }
    const double total = number("Outflow Total Volume");
    if (std::abs(total - out) > figures * volume.Resolution())
      failures += "\n  " + node->GetLabel() + " prints an Outflow Total of " + row["Outflow Total Volume"] +
                  " where its outflows add up to " + volume.FormatValue(out, false);
    // A link's own source and multiplier come in beside its inflow.
    if (node->Type == ntLink) continue;
    const double held = number("End Storage") + number("End Detained") - number("Start Storage");
    if (std::abs(number("Inflow Volume") - out - held) > (figures + 1) * volume.Resolution())
      failures += "\n  " + node->GetLabel() + " prints " + row["Inflow Volume"] + " in, " +
                  volume.FormatValue(out, false) + " out, and " + volume.FormatValue(held, false) +
                  " more held";
  }
  return failures;
}

// A reach routed by storage indication over the whole hydrograph keeps its storage by one rule,
// the one its printed volumes close by: it starts holding what it started with (what its flow
// before the run fills, and what a translation then had on its way), each step changes it by
// the trapezoid of what came in less what left by every outflow, and the end storage adds the
// half step after the last ordinate at the last printed flows. A storage that held water the
// outflow never let out, or let it out twice, or stepped to what a translation carries past the
// end only at the last ordinate, shows on the step it did so. A full pipe holds in its section no
// more than the full section holds, and what it held back beyond that is detained: the two
// together follow the rule.
std::string StorageRuleFailures(const TProject& project) {
  std::string failures;
  for (const TNode* node : project.Nodes) {
    const auto* reach = dynamic_cast<const TReach*>(node);
    if (!reach || !RoutesWholeHydrograph(*reach)) continue;
    const THydro& inflow = *reach->Inflow;
    const THydro& section = *reach->Storage;
    const int32_t count = std::min(inflow.Count(), section.Count());
    if (count == 0) continue;
    // What the books hold at each ordinate: the section's storage and what was detained.
    THydro storage("Held");
    storage.CopyFrom(section, true);
    if (const THydro* detained = reach->Detained.IfMade())
      for (int32_t k = 0; k < std::min(count, detained->Count()); ++k)
        storage.SetValue(k, section.GetValue(k) + detained->GetValue(k));
    const double full = reach->IsPipe() ? reach->CapacityRow.Storage : 0;
    for (int32_t k = 0; k < count && full > 0; ++k)
      if (section.GetValue(k) > full * (1 + 1e-9)) {
        failures += "\n  " + reach->GetLabel() + " holds " + FloatToStrG(section.GetValue(k), 10) +
                    " at ordinate " + std::to_string(k) + " in a section that holds " + FloatToStrG(full, 10);
        break;
      }
    const auto outflowAt = [reach](int32_t k) {
      double flow = 0;
      for (int i = 0; i < OutflowCount; ++i)
        if (const THydro* outflow = reach->Outflows[i].Hydro.IfMade(); outflow && k < outflow->Count())
          flow += outflow->GetValue(k);
      return flow;
    };
    const double dt = inflow.Dt();
    const double tolerance =
        NodeShare * std::max({1.0, VolumeOf(&inflow), ReachStartStorage(*reach), PeakOf(storage)});
    const auto fails = [&](const std::string& what, double held, double rule) {
      if (std::abs(held - rule) <= tolerance) return false;
      failures += "\n  " + reach->GetLabel() + " " + what + " holds " + FloatToStrG(held, 10) +
                  " where the rule gives " + FloatToStrG(rule, 10);
      return true;
    };
    // The books start half a step before the first ordinate, over which the reach took in and
    // let out the first ordinate's flows.
    if (fails("at the start", storage.GetValue(0),
              ReachStartStorage(*reach) + (inflow.GetValue(0) - outflowAt(0)) * dt / 2))
      continue;
    // Sub-intervals take the inflow in straight between ordinates and the outflow as it follows:
    // the storage keeps the trapezoid of the sub-intervals' flows, not the ordinates'.
    for (int32_t k = 1; k < count && reach->GetSubIntervals() <= 1; ++k) {
      const double rule = storage.GetValue(k - 1) + (inflow.GetValue(k - 1) + inflow.GetValue(k) -
                                                     outflowAt(k - 1) - outflowAt(k)) * dt / 2;
      if (fails("at ordinate " + std::to_string(k), storage.GetValue(k), rule)) break;
    }
    const int32_t last = count - 1;
    fails("at the end", reach->EndStorage() + reach->EndDetained(),
          storage.GetValue(last) + reach->HalfStepPastEnd(inflow.GetValue(last), outflowAt(last)));
  }
  return failures;
}

// ---- The account of each connection ----
// The balance closes whatever node the water reaches; these check that it reaches the right one,
// in the right share: what each outflow sends is what the node it names receives, a link's
// branches carry what its rule gives them, and a pond's outflows what the devices the user
// routed to each pass.

std::string Flows(double a, double b) { return FloatToStrG(a, 8) + " against " + FloatToStrG(b, 8); }

// Each node's inflow, ordinate by ordinate, against what the outflows naming it send, with its
// base flow added or its inflow loss taken (never below nothing). A link's own source is the
// link hydrograph term's.
std::string DeliveryFailures(const TProject& project) {
  const int32_t counted = CountedOrdinates(project);
  std::map<std::string, std::vector<double>> sent;
  for (const TNode* node : project.Nodes)
    for (int i = 1; i < OutflowCount; ++i) {
      const TNode* target = project.FindNode(node->Outflows[i].Target);
      const THydro* outflow = node->Outflows[i].Hydro.IfMade();
      if (!target || !outflow) continue;
      std::vector<double>& flows = sent[target->Number];
      flows.resize(static_cast<std::size_t>(counted), 0.0);
      for (int32_t k = 0; k < counted && k < outflow->Count(); ++k) flows[k] += outflow->GetValue(k);
    }
  std::string failures;
  for (const TNode* node : project.Nodes) {
    const auto* link = dynamic_cast<const TLink*>(node);
    if (!IsCalcType(node->Type) || (link && link->LinkType != TLinkType::Internal)) continue;
    const auto found = sent.find(node->Number);
    const std::vector<double> none(static_cast<std::size_t>(counted), 0.0);
    const std::vector<double>& flows = found == sent.end() ? none : found->second;
    const double base = TakesBaseFlow(*node) && node->Inflow->Count() > 0 ? node->BaseFlow : 0;
    double received = 0, expected = 0, missed = 0;
    for (int32_t k = 0; k < counted; ++k) {
      const double in = node->Inflow->GetValue(k);
      const double out = std::max(0.0, flows[k] + base);
      received += in;
      expected += out;
      missed += std::abs(in - out);
    }
    const double dt = project.TimeInc;
    if (missed * dt > BranchShare * std::max(1.0, expected * dt))
      failures += "\n  " + node->GetLabel() + " receives " + Flows(received * dt, expected * dt) +
                  " sent to it";
  }
  return failures;
}

// A link's branches against its rule.
std::string BranchFailures(const TLink& link) {
  const TBranches rule = BranchesOf(link);
  const double primary = VolumeOf(&link.GetOutflow(1));
  const double secondary = VolumeOf(link.Outflows[2].Hydro.IfMade());
  const double tolerance = BranchShare * std::max(1.0, VolumeOf(link.Inflow.get()));
  if (std::abs(primary - rule.Primary) <= tolerance && std::abs(secondary - rule.Secondary) <= tolerance)
    return {};
  return "\n  " + link.GetLabel() + " carries " + FloatToStrG(primary, 8) + " and " +
         FloatToStrG(secondary, 8) + " where its rule gives " + FloatToStrG(rule.Primary, 8) +
         " and " + FloatToStrG(rule.Secondary, 8);
}

// A pond's outflows (discarded, primary, secondary, tertiary) against the devices the user
// routed to each: every device is evaluated at the level the pond stood at, ordinate after
// ordinate from its off state (a pump switches by its own levels), and where all they pass then
// is what the pond let out, each outflow carries the share of it its devices pass. Elsewhere
// the pond's tables were interpolated across a change of law (a pump starting, the first row
// above the bottom), a pump switched within the step or the pond let out only what it held, and
// the devices' flows at the level say nothing of the shares. Devices feeding one another, and
// levels where automatic overflow may run, are left to the pond's own tests.
std::string DeviceShareFailures(TPond& pond) {
  if (!pond.IsDescribed() || pond.Devices.empty()) return {};
  for (const auto& device : pond.Devices)
    if (device->Routing < 0 || device->Routing >= OutflowCount) return {};
  const TProject& project = *pond.Project;
  const THydro& elevation = *pond.Elevation;
  const TStorageRange range = pond.Storages.empty() ? TStorageRange{} : pond.StorageRange();
  std::array<double, OutflowCount> expected{}, carried{};
  double total = 0;
  pond.ResetDevices(false);
  for (int32_t k = 0; k < CountedOrdinates(project) && k < elevation.Count(); ++k) {
    const double level = elevation.GetValue(k);
    // Nothing leaves a pond standing at the bottom of its storage.
    if (!pond.Storages.empty() && level <= range.Bottom) continue;
    std::array<double, OutflowCount> passed{};
    double all = 0;
    for (const auto& device : pond.Devices) {
      TDeviceFlowData result;
      const int32_t to = device->Routing;
      device->ComputeFlow(fmNormal, result, level,
                          pond.TailwaterElevation(to, level, project.TimeAtStep(k)), k);
      passed[to] += std::max(0.0, result.Flow);
      all += std::max(0.0, result.Flow);
    }
    if (!(all > 0) || (pond.HasAutoOverflow() && level >= range.Top - 1e-6)) continue;
    std::array<double, OutflowCount> flows{};
    for (int i = 0; i < OutflowCount; ++i)
      if (const THydro* outflow = pond.Outflows[i].Hydro.IfMade(); outflow && k < outflow->Count())
        flows[i] = outflow->GetValue(k);
    const double out = flows[0] + flows[1] + flows[2] + flows[3];
    if (std::abs(out - all) > DeviceShare * all) continue;
    for (int i = 0; i < OutflowCount; ++i) {
      carried[i] += flows[i];
      expected[i] += out * passed[i] / all;
    }
    total += out;
  }
  std::string failures;
  for (int i = 0; i < OutflowCount; ++i)
    if (std::abs(carried[i] - expected[i]) > DeviceShare * total)
      failures += "\n  " + pond.GetLabel() + " outflow " + std::to_string(i) + " carries " +
                  Flows(carried[i] * project.TimeInc, expected[i] * project.TimeInc) +
                  " its devices pass";
  return failures;
}

// Each connection that sends water elsewhere than it names, or in another share, one a line.
std::string ConnectionFailures(const TProject& project) {
  std::string failures = DeliveryFailures(project);
  for (TNode* node : project.Nodes) {
    if (const auto* link = dynamic_cast<const TLink*>(node)) failures += BranchFailures(*link);
    if (auto* pond = dynamic_cast<TPond*>(node)) failures += DeviceShareFailures(*pond);
  }
  return failures;
}

// ---- Runs ----

class WaterBalanceRun {
public:
  WaterBalanceRun() : Hook(Dialogs) {
    Settings() = TProgramSettings{};
    Settings().DataFolder = std::string(PLUVEXIS_DATA) + "/";
    Settings().UnitsFile = "English";
    // Sim-Route ponds overflow automatically only where beta features are allowed.
    Settings().AllowBeta = true;
    ResetShellServices();
  }
  ~WaterBalanceRun() {
    ResetShellServices();
    Settings() = TProgramSettings{};
  }

  // The network of a file opened, in an event of it (none: the one it was saved with), with the
  // methods and step set; false (with a failure added) when it would not open.
  bool Open(TProject& project, const fs::path& file, const TMethodPair& pair, double step,
            const std::string& event = "") {
    Dialogs.Requests.clear();
    if (!project.OpenProject(file.string(), false)) {
      ADD_FAILURE() << "not opened: " << LastError();
      return false;
    }
    if (!event.empty() && !project.SelectEvent(event, true)) {
      ADD_FAILURE() << "no event " << event;
      return false;
    }
    project.ReachMethod = pair.Reach;
    project.PondMethod = pair.Pond;
    project.TimeInc = step;
    return true;
  }

  bool Calculate(TProject& project) {
    if (project.CalculateAll()) return true;
    ADD_FAILURE() << "not calculated: " << LastError();
    return false;
  }

  bool Route(TProject& project, const fs::path& file, const TMethodPair& pair, double step,
             const std::string& event = "") {
    return Open(project, file, pair, step, event) && Calculate(project);
  }

  // Every event a network holds; one nameless, the one it was saved with, when it holds fewer
  // than two.
  std::vector<std::string> EventsOf(const fs::path& file) {
    TProject project;
    Dialogs.Requests.clear();
    if (!project.OpenProject(file.string(), false)) {
      ADD_FAILURE() << "not opened: " << LastError();
      return {};
    }
    const TStringList names = project.EventNames();
    if (names.size() < 2) return {""};
    return {names.begin(), names.end()};
  }

  std::string LastError() const {
    return Dialogs.Requests.empty() ? "(no error)" : Dialogs.Requests.back().Text;
  }

  TScriptedMessageDialog Dialogs;
  TMessageDialogHookScope Hook;
};

class WaterBalanceTest : public ::testing::Test, public WaterBalanceRun {};

class WaterBalanceNetworkTest : public ::testing::TestWithParam<std::string>,
                                public WaterBalanceRun {
protected:
  static fs::path File() { return GetParam(); }
  static std::string Name() { return NetworkName(GetParam()); }
};

// The same storm this many times over: its depth, or its intensity under the Rational method.
void ScaleStorm(TProject& project, double factor) {
  if (project.RunoffMethod == TRunoffMethod::Rational) {
    if (!project.IDFevent.empty()) {
      project.ApplyIdfDuration(project.RatDurat);
      project.IDFevent.clear();
    }
    project.RatInten *= factor;
  } else {
    project.CurrentEvent().StormDepth *= factor;
  }
}

// A share of a flow's peak that is no rounding: a flow at the end above it still moves.
constexpr double MovingShare = 0.01;

// The connections a swap of outflows would show on: a node whose primary, secondary and
// tertiary outflows each carry water to a node of their own, the secondary and tertiary
// unequally.
bool HasThreeOutflowsToThreeNodes(const TNode& node) {
  std::set<std::string> targets;
  std::array<double, OutflowCount> volumes{};
  for (int i = 1; i < OutflowCount; ++i) {
    const TNode* target = node.Project->FindNode(node.Outflows[i].Target);
    volumes[i] = VolumeOf(node.Outflows[i].Hydro.IfMade());
    if (!target || !(volumes[i] > 0)) return false;
    targets.insert(target->Number);
  }
  return targets.size() == 3 && std::abs(volumes[2] - volumes[3]) > 0.1 * std::max(volumes[2], volumes[3]);
}

// How a run's end finds its nodes, each a name: water still moving into a losing reach, through
// a node that passes its inflow on (undescribed, or a link), into a storage still filling.
std::set<std::string> EndOfRunCases(const TProject& project) {
  std::set<std::string> cases;
  const std::string method = project.PondMethod == TPondMethod::SimRoute ? " under Sim-Route" : "";
  for (const TNode* node : project.Nodes) {
    if (!IsCalcType(node->Type) || node->Type == ntSubcat || node->Inflow->Count() == 0) continue;
    const THydro& inflow = *node->Inflow;
    const double last = inflow.GetValue(inflow.Count() - 1);
    const double moving = MovingShare * PeakOf(inflow);
    if (!(last > moving)) continue;
    if (TakesBaseFlow(*node) && node->BaseFlow < 0 && node->Type == ntReach)
      cases.insert("losing reach flowing at the end" + method);
    if (dynamic_cast<const TLink*>(node)) cases.insert("link passing flow at the end" + method);
    if (!node->IsDescribed() && (node->Type == ntReach || IsPondType(node->Type)))
      cases.insert(std::string(node->Type == ntReach ? "reach" : "pond") +
                   " passing flow on undescribed at the end" + method);
    const THydro& outflow = OutflowOf(*node);
    if (node->IsDescribed() && node->Storage.IfMade() && outflow.Count() > 0 &&
        last - outflow.GetValue(outflow.Count() - 1) > moving)
      cases.insert("storage filling at the end" + method);
  }
  return cases;
}

// The cases a storage-routed reach's storage shows a fault on: one taking in more at the first
// ordinate than it carried before the run (runoff already flowing as the run starts), whose
// start is what it carried, not what it takes in; and, translated, what it had on its way as
// the run starts, and what is on its way as it ends.
std::set<std::string> TranslationCases(const TProject& project) {
  std::set<std::string> cases;
  for (const TNode* node : project.Nodes) {
    const auto* reach = dynamic_cast<const TReach*>(node);
    if (!reach || !RoutesWholeHydrograph(*reach)) continue;
    if (reach->Inflow->GetValue(0) > ReachStartFlow(*reach) + MovingShare * PeakOf(*reach->Inflow))
      cases.insert("storage-routed reach taking in more than it carried at the start");
    if (!(reach->MaxVelocity > 0)) continue;
    if (ReachStartFlow(*reach) > 0) cases.insert("translated reach flowing at the start");
    const THydro& inflow = *reach->Inflow;
    if (inflow.GetValue(inflow.Count() - 1) > MovingShare * PeakOf(inflow))
      cases.insert("translated reach flowing at the end");
  }
  return cases;
}

TEST_F(WaterBalanceTest, EveryMethodAndEverySourceAndSinkIsHeldByANetwork) {
  const std::vector<TMethodPair> pairs = AcceptedPairs();
  std::set<TReachMethod> reachMethods;
  std::set<TPondMethod> pondMethods;
  for (const TMethodPair& pair : pairs) {
    reachMethods.insert(pair.Reach);
    pondMethods.insert(pair.Pond);
  }
  ASSERT_EQ(reachMethods.size(), static_cast<std::size_t>(ReachMethodCount))
      << "a reach method no project can use";
  ASSERT_EQ(pondMethods.size(), static_cast<std::size_t>(PondMethodCount))
      << "a pond method no project can use";

  // Every term of the account, every runoff method, every source and every way of diverting a
  // link carries water in at least one network.
  std::vector<double> terms(Terms().size(), 0.0);
  std::set<TRunoffMethod> runoff;
  std::set<TLinkType> sources;
  std::set<TLinkDiversion> ways;
  // The connections a share or a wrong node would show on: a link share that is no whole
  // percent, a pump and an exfiltration whose water reaches the outflow they are routed to, a
  // network that ends with full pipes.
  std::set<std::string> connections;
  for (const std::string& file : BalanceNetworks()) {
    SCOPED_TRACE(NetworkName(file));
    TProject project;
    if (!Route(project, file, pairs.front(), OneStep)) continue;
    const TAccount account = AccountOf(project);
    for (std::size_t t = 0; t < terms.size(); ++t) terms[t] += std::abs(account.Terms[t]);
    if (account.Of("runoff") > 0) runoff.insert(project.RunoffMethod);
    for (const TNode* node : project.Nodes) {
      if (const auto* link = dynamic_cast<const TLink*>(node)) {
        if (LinkSourceOf(*link) > 0) sources.insert(link->LinkType);
        if (VolumeOf(link->Outflows[2].Hydro.IfMade()) > 0)
          for (const TLinkDiversion way : WaysOf(*link)) ways.insert(way);
        const double percent = link->DischMult * 100;
        if (link->DischMult < 1 && percent != std::round(percent)) connections.insert("odd share");
      }
      if (const auto* pond = dynamic_cast<const TPond*>(node))
        for (const auto& device : pond->Devices) {
          const int32_t to = device->Routing;
          if (to < 0 || to >= OutflowCount || !(VolumeOf(pond->Outflows[to].Hydro.IfMade()) > 0))
            continue;
          if (device->DeviceType == TDeviceType::Pump && to > 1 && project.FindNode(pond->Outflows[to].Target))
            connections.insert("pump to a secondary node");
          if (device->DeviceType == TDeviceType::Exfilt) connections.insert("exfiltration");
        }
    }
    if (EndsFull(file)) connections.insert("ending full");
    for (const TNode* node : project.Nodes)
      if (HasThreeOutflowsToThreeNodes(*node)) connections.insert("node with three outflows");
    connections.merge(EndOfRunCases(project));
    TProject simRoute;
    if (Route(simRoute, file, {TReachMethod::SimRoute, TPondMethod::SimRoute}, OneStep))
      connections.merge(EndOfRunCases(simRoute));
    TProject translated;
    if (Route(translated, file, {TReachMethod::StorIndTrans, TPondMethod::StorInd}, OneStep))
      connections.merge(TranslationCases(translated));
  }
  std::vector<std::string> wanted = {"odd share", "pump to a secondary node", "exfiltration",
                                     "ending full", "node with three outflows",
                                     "translated reach flowing at the start",
                                     "translated reach flowing at the end",
                                     "storage-routed reach taking in more than it carried at the start"};
  for (const char* method : {"", " under Sim-Route"})
    for (const char* end :
         {"losing reach flowing at the end", "link passing flow at the end",
          "pond passing flow on undescribed at the end",
          "reach passing flow on undescribed at the end", "storage filling at the end"})
      wanted.push_back(std::string(end) + method);
  for (const std::string& connection : wanted)
    EXPECT_TRUE(connections.count(connection)) << "no network holds a " << connection;
  for (std::size_t t = 0; t < terms.size(); ++t)
    EXPECT_GT(terms[t], 0) << "no network holds " << Terms()[t].Name;
  for (int m = 0; m < RunoffMethodCount; ++m)
    EXPECT_TRUE(runoff.count(static_cast<TRunoffMethod>(m)))
        << "no network has runoff by " << RunoffMethodToStr(static_cast<TRunoffMethod>(m));
  for (int s = 1; s < LinkTypeCount; ++s)
    EXPECT_TRUE(sources.count(static_cast<TLinkType>(s))) << "no link has a source of kind " << s;
  for (int w = 0; w < LinkDiversionCount; ++w)
    EXPECT_TRUE(ways.count(static_cast<TLinkDiversion>(w))) << "no link diverts by way " << w;
}

TEST_P(WaterBalanceNetworkTest, EveryMethodPairKeepsEveryDrop) {
  for (const std::string& event : EventsOf(File())) {
    for (const double step : Steps)
      for (const TMethodPair& pair : AcceptedPairs()) {
        SCOPED_TRACE(Name() + " " + event + " every " + FloatToStrG(step) + " s by " + pair.Name());
        TProject project;
        if (!Route(project, File(), pair, step, event)) continue;
        const TAccount account = AccountOf(project);
        const double entered = account.Entered();
        if (EndsFull(File())) {
          EXPECT_GT(account.Of("end storage"), 0.1 * entered) << "the run ends with much held back";
        } else if (!EndsMidFlow(File())) {
          EXPECT_GT(account.Left(), 0.9 * entered) << "each network drains within its span";
        }
        EXPECT_LE(std::abs(account.Error()), BalanceShare * entered)
            << "entered " << entered << ", made " << -account.Error() << account.Nodes;
        EXPECT_GE(account.Lowest, -EmptyShare * entered) << "storage below empty" << account.Nodes;
        EXPECT_LE(account.Stranded, BalanceShare * entered) << account.Nodes;
        // Only rounding apart: a device let out more than its node did.
        EXPECT_LE(account.Unsplit, 1e-9 * entered) << "the outflows add up to the total";
        EXPECT_EQ(NodeLimitFailures(project), "");
        EXPECT_EQ(NodeBalanceFailures(project), "");
        EXPECT_EQ(StorageRuleFailures(project), "");
        EXPECT_EQ(PrintedBooksFailures(project), "");
        EXPECT_EQ(ConnectionFailures(project), "");
      }
  }
}

// The nodes a first flush reaches: its volume passes sooner under a bigger storm, at lower
// flows, so the peaks of the link and of everything below it may fall.
std::set<std::string> BelowFirstFlushes(const TProject& project) {
  std::set<std::string> below;
  std::vector<const TNode*> open;
  for (const TNode* node : project.Nodes)
    if (const auto* link = dynamic_cast<const TLink*>(node); link && link->Diverts(TLinkDiversion::Slice))
      open.push_back(node);
  while (!open.empty()) {
    const TNode* node = open.back();
    open.pop_back();
    if (!below.insert(node->Number).second) continue;
    for (int i = 1; i < OutflowCount; ++i)
      if (const TNode* target = project.FindNode(node->Outflows[i].Target)) open.push_back(target);
  }
  return below;
}

// Under a bigger storm every node takes in and lets out at least as much, and peaks no lower.
TEST_P(WaterBalanceNetworkTest, AStormScaledUpGivesNoLessAtAnyNode) {
  for (const std::string& event : EventsOf(File())) {
    for (const TMethodPair& pair : AcceptedPairs()) {
      SCOPED_TRACE(Name() + " " + event + " by " + pair.Name());
      TProject design, scaled;
      if (!Route(design, File(), pair, OneStep, event) || !Open(scaled, File(), pair, OneStep, event))
        continue;
      ScaleStorm(scaled, StormScale);
      if (!Calculate(scaled)) continue;
      ASSERT_GT(AccountOf(scaled).Of("runoff"), AccountOf(design).Of("runoff")) << "the storm grew";
      const std::set<std::string> flushed = BelowFirstFlushes(design);
      for (TNode* node : design.Nodes) {
        if (!IsCalcType(node->Type)) continue;
        const bool peaksMayFall = flushed.count(node->Number) > 0;
        const TNode* bigger = scaled.FindNode(node->Number);
        ASSERT_NE(bigger, nullptr);
        const struct {
          const char* Name;
          bool Peak;
          double Design, Scaled;
        } measures[] = {
            {"inflow peak", true, PeakOf(*node->Inflow), PeakOf(*bigger->Inflow)},
            {"inflow volume", false, VolumeOf(node->Inflow.get()), VolumeOf(bigger->Inflow.get())},
            {"outflow peak", true, PeakOf(OutflowOf(*node)), PeakOf(OutflowOf(*bigger))},
            {"outflow volume", false, VolumeOf(&OutflowOf(*node)), VolumeOf(&OutflowOf(*bigger))},
        };
        for (const auto& measure : measures) {
          if (measure.Peak && peaksMayFall) continue;
          EXPECT_GE(measure.Scaled, measure.Design * (1 - ScaledShare))
              << node->GetLabel() << " " << measure.Name;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Networks, WaterBalanceNetworkTest, ::testing::ValuesIn(BalanceNetworks()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return NetworkName(info.param);
                         });

// A pipe still full when the run ends holds back what it could not let out: its section holds no
// more than it does full, at every ordinate and where its books end (what it takes in or lets
// out over the step after the last ordinate is what it detains above it), what it held back is
// detained beside it to the end (the balance networks check the two add up), and its detention
// warning says how much is still held then.
TEST_F(WaterBalanceTest, APipeFullAtTheEndSaysWhatItStillHolds) {
  const fs::path file =
      fs::path(PLUVEXIS_FIXTURES) / "routing" / "balance" / EndingFull / "PipesFullAtEnd.pxp";
  // An hour's step lets out over the step after the last ordinate more than the full pipe holds,
  // from what it detains above it.
  for (const double step : {OneStep, 3600.0})
  for (const TMethodPair& pair : AcceptedPairs()) {
    SCOPED_TRACE(pair.Name() + " every " + FloatToStrG(step) + " s");
    TProject project;
    if (!Route(project, file, pair, step)) continue;
    auto* pipe = dynamic_cast<TReach*>(project.FindNode("1R"));
    ASSERT_NE(pipe, nullptr);
    const TUnit& volume = project.VolumeUnit();
    // Most of the storm is still above the 36 in pipe when the span ends.
    EXPECT_GT(pipe->HeldAtEnd, 0.4 * VolumeOf(pipe->Inflow.get()));
    // What it held back is detained, up to its last ordinate, beside the storage of its section.
    const THydro& storage = *pipe->Storage;
    EXPECT_LE(storage.GetValue(storage.Count() - 1), pipe->CapacityRow.Storage * (1 + 1e-9));
    EXPECT_EQ(pipe->EndDetained(), pipe->HeldAtEnd);
    const double full = pipe->CapacityRow.Storage;
    EXPECT_GE(pipe->EndStorage(), 0);
    EXPECT_LE(pipe->EndStorage(), full * (1 + 1e-9));
    const std::map<std::string, std::string> printed = PrintedRow(*pipe);
    EXPECT_LE(StrToFloatDef(printed.at("End Storage"), 0) / volume.Factor(),
              full + volume.HalfResolution() * (1 + 1e-9))
        << printed.at("End Storage");
    EXPECT_GE(StrToFloatDef(printed.at("End Storage"), 0), 0) << printed.at("End Storage");
    const THydro& detained = *pipe->Detained;
    ASSERT_EQ(detained.Count(), storage.Count());
    EXPECT_GT(detained.GetValue(detained.Count() - 1), 0.4 * VolumeOf(pipe->Inflow.get()));
    EXPECT_TRUE(HasMessage(*pipe, "[76] Warning: Detained " +
                                      volume.FormatValue(pipe->MaxDetained, true) + ", " +
                                      volume.FormatValue(pipe->HeldAtEnd, true) +
                                      " still held at end (Pond w/culvert advised)"))
        << (pipe->MessageCount() > 0 ? pipe->GetMessage(pipe->MessageCount() - 1) : "");
  }
}

// A run that ends before its water is out: translation moves a reach's outflow later, and what
// it moves past the end is still in the reach then. Runoff and outflow are not compared here,
// as both are cut off mid-flow; translated or not, the same water must have left or be stored.
TEST_F(WaterBalanceTest, TranslationKeepsWhatTheRunsEndCutsOff) {
  const fs::path file = fs::path(PLUVEXIS_FIXTURES) / "routing" / "ShortSpanChannel.pxp";
  for (const double step : {60.0, 300.0}) {
    SCOPED_TRACE("every " + FloatToStrG(step) + " s");
    TProject plain, translated;
    if (!Route(plain, file, {TReachMethod::StorInd, TPondMethod::StorInd}, step) ||
        !Route(translated, file, {TReachMethod::StorIndTrans, TPondMethod::StorInd}, step))
      continue;
    const TAccount without = AccountOf(plain);
    const TAccount with = AccountOf(translated);
    const double entered = without.Entered();
    ASSERT_GT(without.Left() - with.Left(), 0.1 * entered)
        << "the run ends with much of the outflow still to come";
    EXPECT_NEAR(with.Left() + with.Of("end storage"), without.Left() + without.Of("end storage"),
                1e-9 * entered)
        << with.Nodes << "\nuntranslated:" << without.Nodes;
    // Translation moves the outflow later, and the reach holds what it has routed and not yet
    // let out: the series is the untranslated one and that, never less, and much more at the end.
    const THydro& storage = *translated.FindNode("1R")->Storage;
    const THydro& untranslated = *plain.FindNode("1R")->Storage;
    const int32_t last = storage.Count() - 1;
    for (int32_t k = 0; k < last; ++k)
      ASSERT_GE(storage.GetValue(k), untranslated.GetValue(k) - 1e-9 * entered) << "ordinate " << k;
    EXPECT_GT(storage.GetValue(last) - untranslated.GetValue(last), 0.1 * entered);
    EXPECT_EQ(StorageRuleFailures(translated), "");
    EXPECT_GE(with.Lowest, 0) << with.Nodes;
  }
}

// Sim-Route lets each inflow out a step late: a run that ends while its nodes still let out more
// than comes in has water taken in and not yet let out at the last ordinate. Each node's end
// storage counts it, so that what it took in less what it let out is what it holds at the end,
// and what each node lets out at the last ordinate reaches the node it names.
TEST_F(WaterBalanceTest, ASimRouteRunEndingInTheRecessionKeepsTheLastStepsWater) {
  const fs::path file = fs::path(PLUVEXIS_FIXTURES) / "routing" / "SimRouteRecession.pxp";
  for (const double step : {60.0, 300.0}) {
    SCOPED_TRACE("every " + FloatToStrG(step) + " s");
    TProject project;
    if (!Route(project, file, {TReachMethod::SimRoute, TPondMethod::SimRoute}, step)) continue;
    const TNode* reach = project.FindNode("1R");
    const TNode* pond = project.FindNode("1P");
    ASSERT_TRUE(reach && pond);
    // Both still let out more than comes in as the run ends.
    for (const TNode* node : {reach, pond}) {
      const int32_t last = node->Inflow->Count() - 1;
      ASSERT_GT(OutflowOf(*node).GetValue(last), 1.1 * node->Inflow->GetValue(last)) << node->GetLabel();
    }
    for (const TNode* node : {reach, pond}) {
      const double in = VolumeOf(node->Inflow.get());
      const double out = VolumeOf(&OutflowOf(*node));
      // Rounding only: the account is kept step by step in doubles.
      EXPECT_NEAR(in - out, node->EndStorage(), 1e-9 * in) << node->GetLabel();
      EXPECT_GE(node->EndStorage(), 0) << node->GetLabel();
    }
    // The reach's outflow is the pond's inflow, ordinate by ordinate, to the last.
    EXPECT_NEAR(VolumeOf(&OutflowOf(*reach)), VolumeOf(pond->Inflow.get()),
                1e-12 * VolumeOf(pond->Inflow.get()));
    EXPECT_EQ(ConnectionFailures(project), "");
  }
}

}  // namespace
