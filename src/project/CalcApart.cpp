// A static run on worker threads. Nodes that do not depend on one another (the subcatchments,
// each chain of ponds) are calculated at once; every node starts when the nodes it reads have
// finished, and the nodes that read one upstream node take their turns on it in the run's order.
// The main thread moves the progress bar as the nodes finish in the run's order; once the workers
// have stopped it shows each node's posts and sound and announces it calculated in that order,
// ending at the first failure as one thread would, so the results, messages and lines are those
// of one thread.
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <functional>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/HeapPages.h"
#include "platform/Processors.h"
#include "project/CalcApart.h"
#include "project/CalcPosts.h"
#include "project/Mesg.h"
#include "project/Node.h"
#include "project/Project.h"
#include "project/Utils.h"

namespace {

int CalcThreadsSetting = 0;

// Threads a calculation may use: the program's setting, else the environment's
// PLUVEXIS_CALC_THREADS ("all": one a processor the process may use), else one. One thread stays
// the default: the subcatchments take the shared samples one at a time, so on a network of
// subcatchments and chained ponds the workers save little (see bench/README.md).
int CalcThreads() {
  if (CalcThreadsSetting > 0) return CalcThreadsSetting;
  if (const char* text = std::getenv("PLUVEXIS_CALC_THREADS")) {
    if (std::string(text) == "all") return ProcessorsAvailable();
    const int threads = std::atoi(text);
    if (threads > 0) return threads;
  }
  return 1;
}

// The node types whose calculation reads no node but those upstream and keeps to its own data,
// the project's shared runoff samples being taken under a lock.
bool CalculatesApart(const TNode& node) {
  return (node.Type == ntSubcat || node.Type == ntPond) &&
         !node.UsesDownstreamStage(true);
}

struct TApartNode {
  TNode* Node = nullptr;
  int Waiting = 0;  // nodes still to finish before this one may start
  std::vector<int> Dependents;
  TCalcPosts Posts;
  std::exception_ptr Failure;
  bool Done = false;
};

class TApartRun {
public:
  explicit TApartRun(const TFlowItemList& order) : Nodes(order.size()) {
    std::unordered_map<const TNode*, int> place;
    place.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
      Nodes[i].Node = order[i].Node;
      place.emplace(order[i].Node, static_cast<int>(i));
    }
    // A node reads its upstream nodes (results, and their lists and statistics as it checks
    // them); of the nodes reading one upstream node, the later in the order waits for the earlier.
    std::unordered_map<const TNode*, int> lastReader;
    for (std::size_t i = 0; i < order.size(); ++i) {
      std::vector<int> reads;
      for (const TFlowItem& item : order[i].Node->InflowList) {
        const auto upstream = place.find(item.Node);
        if (upstream != place.end()) reads.push_back(upstream->second);
        auto [reader, fresh] = lastReader.emplace(item.Node, static_cast<int>(i));
        if (!fresh) {
          reads.push_back(reader->second);
          reader->second = static_cast<int>(i);
        }
      }
      std::sort(reads.begin(), reads.end());
      reads.erase(std::unique(reads.begin(), reads.end()), reads.end());
      for (int earlier : reads)
        if (earlier != static_cast<int>(i)) {
          Nodes[earlier].Dependents.push_back(static_cast<int>(i));
          ++Nodes[i].Waiting;
        }
    }
    for (std::size_t i = 0; i < Nodes.size(); ++i)
      if (Nodes[i].Waiting == 0) Ready.push(static_cast<int>(i));
  }

  ~TApartRun() { Stop(); }
  TApartRun(const TApartRun&) = delete;
  TApartRun& operator=(const TApartRun&) = delete;

  void Start(int threads) {
    for (int k = 0; k < threads; ++k) Threads.emplace_back([this] { Work(); });
  }

  // The node at place i of the order once it has finished.
  TApartNode& WaitFor(std::size_t i) {
    std::unique_lock lock(Mutex);
    Finished.wait(lock, [&] { return Nodes[i].Done; });
    return Nodes[i];
  }

  // No node starts after this; the ones running finish.
  void Stop() {
    {
      std::lock_guard lock(Mutex);
      Stopping = true;
    }
    Available.notify_all();
    for (std::thread& thread : Threads) thread.join();
    Threads.clear();
  }

private:
  void Work() {
    for (;;) {
      int i = 0;
      {
        std::unique_lock lock(Mutex);
        Available.wait(lock, [&] { return Stopping || !Ready.empty(); });
        if (Stopping) return;
        i = Ready.top();
        Ready.pop();
      }
      TApartNode& node = Nodes[static_cast<std::size_t>(i)];
      {
        TCalcPostDeferral deferral(node.Posts);
        try {
          node.Node->CalculateStep(-1, 0, -1, 1);
        } catch (...) {
          node.Failure = std::current_exception();
        }
      }
      int released = 0;
      {
        std::lock_guard lock(Mutex);
        node.Done = true;
        // After a failure the run stops there: nothing downstream of it starts.
        if (!node.Failure)
          for (int dependent : node.Dependents)
            if (--Nodes[static_cast<std::size_t>(dependent)].Waiting == 0) {
              Ready.push(dependent);
              ++released;
            }
      }
      Finished.notify_all();
      if (released > 1)
        Available.notify_all();
      else if (released == 1)
        Available.notify_one();
    }
  }

  std::vector<TApartNode> Nodes;
  // Earliest in the order first, so the main thread's showing keeps up with the workers.
  std::priority_queue<int, std::vector<int>, std::greater<int>> Ready;
  std::mutex Mutex;
  std::condition_variable Available;
  std::condition_variable Finished;
  bool Stopping = false;
  std::vector<std::thread> Threads;
};

}  // namespace

void SetCalcThreads(int threads) { CalcThreadsSetting = std::max(0, threads); }

bool RunOrderApart(TFlowItemList& order, int alreadyDone, int calculable) {
  if (order.size() < 2) return false;
  TProject& project = *order.front().Node->Project;
  if (project.PondMethod == TPondMethod::SimRoute || project.HasFlowPulls()) return false;
  const int threads = std::min<int>(CalcThreads(), static_cast<int>(order.size()));
  if (threads < 2) return false;
  for (const TFlowItem& item : order)
    if (!CalculatesApart(*item.Node)) return false;
  // Nodes read the units sets as they calculate; a set is filled as first asked for, which only
  // one thread may do (a set that failed to load is asked again by every node).
  if (project.ReportUnits->Count() == 0 || project.InputUnits->Count() == 0) return false;
  // The heap's settings are made before any other thread allocates.
  KeepHeapOnHugePages();
  TApartRun run(order);
  run.Start(threads);
  // Only the progress bar moves while the workers run: showing posts can open a dialog whose
  // repainting reads nodes still being calculated. The first failure ends the run.
  std::size_t reached = 0;
  std::exception_ptr failure;
  for (; reached < order.size() && !failure; ++reached) {
    failure = run.WaitFor(reached).Failure;
    if (!failure) SetCalcProgressRatio(alreadyDone + static_cast<double>(reached) + 1, calculable);
  }
  run.Stop();
  for (std::size_t i = 0; i < reached; ++i) {
    PostCalcPosts(run.WaitFor(i).Posts);
    PlayCalcSound();
  }
  if (failure) {
    // Nodes past the failure that a worker finished were never announced: as one thread would
    // have left them, they are not calculated.
    for (std::size_t i = reached; i < order.size(); ++i) order[i].Node->Calculated = false;
    std::rethrow_exception(failure);
  }
  return true;
}
