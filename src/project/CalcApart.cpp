// A static run on worker threads (or on the calling thread alone, which then takes the nodes in
// an order of its own). Nodes that do not depend on one another (each chain of ponds, the
// subcatchments beside the ponds) are calculated at once; every node starts when the nodes it
// reads have finished, and the nodes that read one upstream node take their turns on it in the
// run's order. The calling thread works beside the workers and moves the progress bar as the
// nodes finish; once all have stopped it shows each node's posts and sound and announces it
// calculated in that order, ending at the first failure as the order taken in turn would, so the
// results, messages and lines are those of the order taken in turn.
#include "project/CalcApart.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <new>
#include <queue>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/BlockCache.h"
#include "platform/EndSignals.h"
#include "platform/HeapPages.h"
#include "platform/Processors.h"
#include "project/CalcPosts.h"
#include "project/CalcWatch.h"
#include "project/Mesg.h"
#include "project/Project.h"
#include "project/Utils.h"

namespace {

int CalcThreadsSetting = 0;
std::atomic<int> ThreadsStarted{0};

// Below this many nodes a run is over before threads would pay for their start.
constexpr std::size_t LeastOrderApart = 64;
// Threads must be able to share the work at least this well: the order's work against the
// heaviest line of nodes that must run one after another (WorkShare).
constexpr double LeastShare = 1.5;
// How often the calling thread, when it has no node to calculate, moves the progress bar.
constexpr std::chrono::milliseconds ProgressInterval{100};

// Threads a calculation may use: the program's setting, else the environment's
// PLUVEXIS_CALC_THREADS ("all" is the default), else one a processor the process may use (a
// process pinned to one core gets one).
int CalcThreads() {
  if (CalcThreadsSetting > 0) return CalcThreadsSetting;
  if (const char* text = std::getenv("PLUVEXIS_CALC_THREADS")) {
    const int threads = std::atoi(text);
    if (threads > 0) return threads;
  }
  return ProcessorsAvailable();
}

// The node types whose calculation reads no node but those upstream and keeps to its own data.
bool CalculatesApart(const TNode& node) {
  return (node.Type == ntSubcat || node.Type == ntPond) && !node.UsesDownstreamStage(true);
}

// Subcatchments take the project's shared runoff samples one at a time, under a lock of their
// own, for about this share of their work (the rest, working out their runoff and keeping it, they
// do side by side).
double SharedSamplesShare(const TNode& node) { return node.Type == ntSubcat ? 0.2 : 0; }

// Allocates from pages of its own, handed back to the system when freed. A run's bookkeeping
// lives from before its first node to after its last: on the heap it would leave a hole among
// the series kept meanwhile, still resident at the calculation's peak.
template <typename T>
struct TOwnPages {
  using value_type = T;
  TOwnPages() = default;
  template <typename U>
  TOwnPages(const TOwnPages<U>& /*other*/) {}
  T* allocate(std::size_t count) {
    void* pages = mmap(nullptr, std::max<std::size_t>(count, 1) * sizeof(T), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T*>(pages);
  }
  void deallocate(T* pages, std::size_t count) {
    munmap(pages, std::max<std::size_t>(count, 1) * sizeof(T));
  }
  friend bool operator==(const TOwnPages& /*a*/, const TOwnPages& /*b*/) { return true; }
};
template <typename T>
using TOwnPagesVector = std::vector<T, TOwnPages<T>>;
using TReadyQueue = std::priority_queue<int, TOwnPagesVector<int>, std::greater<int>>;

// Told the nodes finished, with the run's lock let go; true to stop the run.
using TProgress = std::function<bool(std::size_t)>;

struct TApartNode {
  TNode* Node = nullptr;
  bool Taken = false;  // by a thread; the ready queue may still hold an entry of it
  bool Done = false;
  int Waiting = 0;      // nodes still to finish before this one may start
  std::exception_ptr Failure;
  // The node's stored messages as the run found them, put back should a failure before it in the
  // order end the run (its messages are saved with the project).
  TStringList MessagesBefore;
};

// What a finished run leaves for the main thread to show and undo, apart from the run's own
// bookkeeping, which goes before the posts are shown (their lines then take its room).
struct TApartOutcome {
  TOwnPagesVector<TCalcPosts> Posts;  // each node's, in the order
  std::size_t FailedAt = 0;       // the first failure's place, the order's size without one
  std::exception_ptr Failure;
  bool Stopped = false;  // by the user, before the node at FailedAt: it did not fail
  // The nodes past the failure that a thread finished, with their messages as the run found them.
  std::vector<std::pair<TNode*, TStringList>> Undone;
};

// The nodes each node of the order must wait for: those it reads (upstream) and, of the nodes
// reading one upstream node (its results, and its lists and statistics as it checks them), the
// one before it in the order.
std::vector<std::vector<int>> Predecessors(const TFlowItemList& order) {
  std::unordered_map<const TNode*, int> place;
  place.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) place.emplace(order[i].Node, static_cast<int>(i));
  std::vector<std::vector<int>> result(order.size());
  std::unordered_map<const TNode*, int> lastReader;
  for (std::size_t i = 0; i < order.size(); ++i) {
    std::vector<int>& reads = result[i];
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
    reads.erase(std::remove(reads.begin(), reads.end(), static_cast<int>(i)), reads.end());
  }
  return result;
}

// A node's share of a run's work, roughly: in a profile of the benchmark network a pond's routing
// and keeping of its series take several times a subcatchment's runoff (about 28 % of the run
// against 3 %, for as many of each).
double Weight(const TNode& node) { return node.Type == ntPond ? 6 : 1; }

// How many threads could share the order's work at best: its weight against the heaviest line of
// nodes that must run in turn (a chain of dependents, or the subcatchments' turns on the shared
// samples one at a time).
double WorkShare(const TFlowItemList& order) {
  const auto predecessors = Predecessors(order);
  std::vector<double> line(order.size(), 0);
  double total = 0;
  double longest = 0;
  double shared = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const double weight = Weight(*order[i].Node);
    for (int earlier : predecessors[i]) line[i] = std::max(line[i], line[earlier]);
    line[i] += weight;
    longest = std::max(longest, line[i]);
    total += weight;
    shared += weight * SharedSamplesShare(*order[i].Node);
  }
  return total / std::max({longest, shared, 1.0});
}

class TApartRun {
public:
  explicit TApartRun(const TFlowItemList& order)
      : Nodes(order.size()), Posts(order.size()), DependentStart(order.size() + 1, 0),
        PredecessorStart(order.size() + 1, 0), Limit(order.size()) {
    const auto predecessors = Predecessors(order);
    for (std::size_t i = 0; i < order.size(); ++i)
      PredecessorStart[i + 1] = PredecessorStart[i] + static_cast<int>(predecessors[i].size());
    PredecessorList.reserve(static_cast<std::size_t>(PredecessorStart.back()));
    for (const std::vector<int>& earlier : predecessors)
      PredecessorList.insert(PredecessorList.end(), earlier.begin(), earlier.end());
    // Every node's dependents side by side in one array (a vector each would leave as many small
    // holes among the series kept meanwhile).
    for (const std::vector<int>& earlier : predecessors)
      for (int k : earlier) ++DependentStart[static_cast<std::size_t>(k) + 1];
    for (std::size_t i = 0; i < order.size(); ++i) DependentStart[i + 1] += DependentStart[i];
    Dependents.resize(static_cast<std::size_t>(DependentStart.back()));
    std::vector<int> filled(DependentStart.begin(), DependentStart.end() - 1);
    for (std::size_t i = 0; i < order.size(); ++i) {
      Nodes[i].Node = order[i].Node;
      Nodes[i].Waiting = static_cast<int>(predecessors[i].size());
      for (int earlier : predecessors[i])
        Dependents[static_cast<std::size_t>(filled[static_cast<std::size_t>(earlier)]++)] =
            static_cast<int>(i);
    }
    for (std::size_t i = 0; i < Nodes.size(); ++i)
      if (Nodes[i].Waiting == 0) MakeReady(static_cast<int>(i));
  }

  ~TApartRun() {
    for (std::thread& thread : Threads) thread.join();
  }
  TApartRun(const TApartRun&) = delete;
  TApartRun& operator=(const TApartRun&) = delete;

  // Calculates the order on `threads` threads, this one among them, reporting to progress the
  // count of nodes finished before the first failure, again and again; progress returns true to
  // stop the run. Returns the place of the first failure (or of the first node not finished when
  // the run stopped), the order's size without one. Every thread has stopped when it returns.
  std::size_t Run(int threads, const TProgress& progress) {
    // A stop asked as the run started holds before any worker takes a node.
    {
      std::unique_lock lock(Mutex);
      Poll(lock, progress);
    }
    for (int k = 1; k < threads; ++k) {
      Threads.emplace_back([this] { Work(nullptr); });
      ++ThreadsStarted;
    }
    Work(&progress);
    for (std::thread& thread : Threads) thread.join();
    Threads.clear();
    return Limit;
  }

  // What the run leaves once Run has returned.
  TApartOutcome Outcome() {
    TApartOutcome outcome;
    outcome.Posts = std::move(Posts);
    outcome.FailedAt = Limit;
    if (Limit == Nodes.size()) return outcome;
    outcome.Stopped = !Nodes[Limit].Failure;
    outcome.Failure =
        outcome.Stopped ? std::make_exception_ptr(ECalcStopped(Nodes[Limit].Node))
                        : Nodes[Limit].Failure;
    for (std::size_t i = Limit + (outcome.Stopped ? 0 : 1); i < Nodes.size(); ++i)
      if (Nodes[i].Done)
        outcome.Undone.emplace_back(Nodes[i].Node, std::move(Nodes[i].MessagesBefore));
    return outcome;
  }

private:
  bool Shares(int i) const {
    return SharedSamplesShare(*Nodes[static_cast<std::size_t>(i)].Node) > 0;
  }

  // Nodes that take the shared samples wait behind the others: while every thread took
  // subcatchments they queued for the samples' lock, and a ready pond keeps a thread busy with
  // work of its own while one or two feed the ponds. Of those, one that a node waits for alone
  // comes first: the thread that calculates it then takes that node next (Work), and reads its
  // runoff while it still holds it worked out, where another thread would work it out again.
  void MakeReady(int i) {
    ++ReadyCount;
    if (!Shares(i)) {
      Ready.push(i);
      return;
    }
    bool waitedForAlone = false;
    for (int k = DependentStart[static_cast<std::size_t>(i)];
         k < DependentStart[static_cast<std::size_t>(i) + 1]; ++k)
      waitedForAlone = waitedForAlone ||
          Nodes[static_cast<std::size_t>(Dependents[static_cast<std::size_t>(k)])].Waiting == 1;
    const int size = static_cast<int>(Nodes.size());
    Ready.push(i + (waitedForAlone ? size : 2 * size));
  }

  // A dependent now waiting for one node only: that node, when it is ready and shares the
  // samples, is taken before the others that do (MakeReady).
  void WaitsForOne(int dependent) {
    for (int k = PredecessorStart[static_cast<std::size_t>(dependent)];
         k < PredecessorStart[static_cast<std::size_t>(dependent) + 1]; ++k) {
      const int earlier = PredecessorList[static_cast<std::size_t>(k)];
      const TApartNode& node = Nodes[static_cast<std::size_t>(earlier)];
      if (node.Done) continue;
      if (node.Waiting == 0 && !node.Taken && Shares(earlier))
        Ready.push(earlier + static_cast<int>(Nodes.size()));
      return;
    }
  }

  std::size_t Available() const { return ReadyCount; }

  bool Finished() const { return Running == 0 && DoneBelowLimit == Limit; }

  // The ready node to take, as MakeReady ranks them, marked taken; -1 when none may start.
  int Take() {
    const int size = static_cast<int>(Nodes.size());
    while (!Ready.empty()) {
      const int key = Ready.top();
      Ready.pop();
      const int i = key % size;
      TApartNode& node = Nodes[static_cast<std::size_t>(i)];
      if (node.Taken) continue;  // an entry left behind by a second, earlier one
      node.Taken = true;
      --ReadyCount;
      return i;
    }
    return -1;
  }

  // Calculates ready nodes until the run has finished. The calling thread passes progress and
  // moves it as the nodes finish in order; a worker passes none. A thread sleeps only while no
  // node may start, and wakes another only when more nodes are ready than it takes itself.
  void Work(const TProgress* progress) {
    // The blocks a node makes and drops come again from the thread's own cache while it works,
    // not each through the shared heap's lock.
    struct TKeepingBlocks {
      TKeepingBlocks() { block_cache::KeepOnThisThread(true); }
      ~TKeepingBlocks() { block_cache::KeepOnThisThread(false); }
    } keeping;
    std::unique_lock lock(Mutex);
    int next = -1;  // a node this thread made ready and takes next
    for (;;) {
      if (progress) Poll(lock, *progress);
      if (Finished()) {
        // The last node may have finished on another thread while the poll above reported the
        // count before it: the bar ends full only if the count that ends the run is reported too.
        if (progress) Poll(lock, *progress);
        break;
      }
      const int i = next >= 0 ? next : Take();
      next = -1;
      if (i < 0) {
        ++Idle;
        if (progress)
          Changed.wait_for(lock, ProgressInterval);
        else
          Changed.wait(lock);
        --Idle;
        continue;
      }
      TApartNode& node = Nodes[static_cast<std::size_t>(i)];
      const auto place = static_cast<std::size_t>(i);
      if (place > Limit || (Stopped && place == Limit)) {
        // Past a failure nothing starts: as one thread would have, the run ended there.
        continue;
      }
      if (Idle > 0 && Available() > 0) Changed.notify_one();
      ++Running;
      lock.unlock();
      node.MessagesBefore = node.Node->Messages;
      {
        TCalcPostDeferral deferral(Posts[static_cast<std::size_t>(i)]);
        try {
          StopIfEndRequested();
          node.Node->CalculateStep(-1, 0, -1, 1);
        } catch (...) {
          node.Failure = std::current_exception();
        }
      }
      Posts[static_cast<std::size_t>(i)].Seal();
      lock.lock();
      --Running;
      node.Done = true;
      if (node.Failure) {
        if (static_cast<std::size_t>(i) < Limit) {
          Limit = static_cast<std::size_t>(i);
          DoneBelowLimit = 0;
          for (std::size_t k = 0; k < Limit; ++k)
            if (Nodes[k].Done) ++DoneBelowLimit;
        }
      } else {
        if (static_cast<std::size_t>(i) < Limit) ++DoneBelowLimit;
        const bool shares = Shares(i);
        for (int k = DependentStart[static_cast<std::size_t>(i)];
             k < DependentStart[static_cast<std::size_t>(i) + 1]; ++k) {
          const int dependent = Dependents[static_cast<std::size_t>(k)];
          TApartNode& waiting = Nodes[static_cast<std::size_t>(dependent)];
          if (--waiting.Waiting == 0) {
            // A node reading the runoff just worked out here reads it on this thread.
            if (shares && next < 0 && !Shares(dependent)) {
              waiting.Taken = true;
              next = dependent;
            } else {
              MakeReady(dependent);
            }
          } else if (waiting.Waiting == 1) {
            WaitsForOne(dependent);
          }
        }
      }
      // The node this thread takes next is not among those available.
      if (Finished())
        Changed.notify_all();
      else if (Idle > 0 && Available() > (next >= 0 ? 0u : 1u))
        Changed.notify_one();
    }
  }

  // Every node finished before the limit counts, wherever it stands in the order: one thread
  // takes each pond as soon as it may start, long before the subcatchments listed ahead of it are
  // all done, and a bar of the nodes finished in a row from the start stood at half until the end.
  void Poll(std::unique_lock<std::mutex>& lock, const TProgress& progress) {
    const std::size_t done = DoneBelowLimit;
    lock.unlock();
    const bool stop = progress(done);
    lock.lock();
    if (stop) Stop();
  }

  // Nothing starts any more: the run ends as a failure of the first node not finished would end
  // it, the nodes under way finishing first.
  void Stop() {
    if (Stopped) return;
    Stopped = true;
    std::size_t first = 0;
    while (first < Limit && Nodes[first].Done) ++first;
    Limit = first;
    DoneBelowLimit = first;
    Changed.notify_all();
  }

  TOwnPagesVector<TApartNode> Nodes;
  TOwnPagesVector<TCalcPosts> Posts;  // each node's, kept until the run is over
  // Node i's dependents are Dependents[DependentStart[i], DependentStart[i + 1]).
  TOwnPagesVector<int> DependentStart;
  TOwnPagesVector<int> Dependents;
  // Node i's predecessors are PredecessorList[PredecessorStart[i], PredecessorStart[i + 1]).
  TOwnPagesVector<int> PredecessorStart;
  TOwnPagesVector<int> PredecessorList;
  // Earliest in the order first, so the nodes finish near their order; nodes that take the shared
  // samples after the others (MakeReady).
  TReadyQueue Ready;
  std::size_t ReadyCount = 0;  // nodes ready and not taken (the queue may hold two entries of one)
  std::size_t Limit;        // the first failure's place, the order's size without one
  std::size_t DoneBelowLimit = 0;
  bool Stopped = false;  // by the user: the node at Limit does not start either
  int Running = 0;
  int Idle = 0;
  std::mutex Mutex;
  std::condition_variable Changed;
  std::vector<std::thread> Threads;
};

}  // namespace

void StopIfEndRequested() {
  if (TEndSignals::Requested())
    throw Exception("The calculation was stopped: Pluvexis was asked to end.");
}

void SetCalcThreads(int threads) { CalcThreadsSetting = std::max(0, threads); }

int CalcThreadsStarted() { return ThreadsStarted.load(); }

bool OrderRunsApart(const TFlowItemList& order) {
  if (order.size() < LeastOrderApart) return false;
  TProject& project = *order.front().Node->Project;
  if (project.PondMethod == TPondMethod::SimRoute || project.HasFlowPulls()) return false;
  for (const TFlowItem& item : order)
    if (!CalculatesApart(*item.Node)) return false;
  // Nodes read the units sets as they calculate; a set is filled as first asked for, which only
  // one thread may do (a set that failed to load is asked again by every node).
  if (project.ReportUnits->Count() == 0 || project.InputUnits->Count() == 0) return false;
  // One thread goes apart from the order too, for the order it takes ready nodes in: a pond as
  // soon as it may start, so it reads its subcatchment's runoff while this thread still holds it
  // worked out. Taken in turn, a project that lists its subcatchments first worked every one out
  // again where its pond read it.
  if (CalcThreads() < 2) return true;
  return WorkShare(order) >= LeastShare;
}

std::exception_ptr RunApart(TFlowItemList& order, int alreadyDone, int calculable,
                            std::size_t& failedAt) {
  // The heap's settings are made before any other thread allocates.
  const int threads = std::min<int>(CalcThreads(), static_cast<int>(order.size()));
  ShareHeapAmong(threads);
  TApartOutcome outcome;
  {
    TApartRun run(order);
    // Only the progress bar moves while the workers run: showing posts can open a dialog whose
    // repainting reads nodes still being calculated.
    run.Run(threads, [&](std::size_t finished) {
      SetCalcProgressRatio(alreadyDone + static_cast<double>(finished), calculable);
      return CalcStopAsked();
    });
    outcome = run.Outcome();
  }
  // Before the posts are shown: the room the workers' arenas hold free goes back to the system
  // instead of staying resident while the message window's lines are added.
  HandBackFreeHeap();
  failedAt = outcome.FailedAt;
  // The failing node's posts are shown, as one thread would have shown what it posted before
  // failing; a stop came before the node at its place.
  const std::size_t past = outcome.Stopped ? 0 : 1;
  const std::size_t shown = std::min(order.size(), failedAt + past);
  std::size_t messages = 0;
  for (std::size_t i = 0; i < shown; ++i) messages += outcome.Posts[i].MessageCount();
  MessageLog().Reserve(messages);
  for (std::size_t i = 0; i < shown; ++i) {
    PostCalcPosts(outcome.Posts[i]);
    PlayCalcSound();
    // Let go as soon as shown, so the message window's lines take the room the posts held
    // instead of adding to the peak.
    outcome.Posts[i] = {};
  }
  if (failedAt == order.size()) return nullptr;
  // Nodes past the failure that a thread finished were never announced: as one thread would
  // have left them, they are not calculated and keep the messages they had. (Their series, never
  // read while they are not calculated, are worked out afresh by their next calculation.)
  for (auto& [node, messages] : outcome.Undone) node->Messages = std::move(messages);
  for (std::size_t i = failedAt + past; i < order.size(); ++i) order[i].Node->Calculated = false;
  return outcome.Failure;
}

bool RunOrderApart(TFlowItemList& order, int alreadyDone, int calculable) {
  if (!OrderRunsApart(order)) return false;
  std::size_t failedAt = 0;
  if (std::exception_ptr failure = RunApart(order, alreadyDone, calculable, failedAt))
    std::rethrow_exception(failure);
  return true;
}
