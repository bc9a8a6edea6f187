// Huge-page advice for the heap's growth, read off the program break.
#include "platform/HeapPages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>

namespace {

// Steps of this size hold several 2 MiB huge pages; the untouched part of a step costs nothing.
constexpr int HeapGrowthStep = 32 << 20;

// The heap's arenas, this advised one among them.
constexpr int CalculationArenas = 4;

// Whether huge pages come only to memory advised for them ("[madvise]" marked in the system's
// setting). Under "always" the heap has them already; under "never" advice is pointless.
bool HugePagesOnRequest() {
  std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string text;
  std::getline(setting, text);
  return text.find("[madvise]") != std::string::npos;
}

std::once_flag Checked;
bool Advising = false;
std::atomic<std::uintptr_t> AdvisedEnd{0};

}  // namespace

void KeepHeapOnHugePages() {
  std::call_once(Checked, [] {
    Advising = HugePagesOnRequest();
    if (!Advising) return;
    // Setting one of these stops the C library tuning the others as it goes; set them as it
    // would have tuned them for large blocks, so large series stay in the advised heap and freed
    // space at its top is kept for the next run rather than handed back and faulted in again.
    mallopt(M_TOP_PAD, HeapGrowthStep);
    mallopt(M_MMAP_THRESHOLD, HeapGrowthStep);
    mallopt(M_TRIM_THRESHOLD, 2 * HeapGrowthStep);
    // A calculation's worker threads share a few arenas besides this advised heap: with this
    // heap alone they queued for its one lock, about a dozen times a node, for a fifth of their
    // time. The arenas are on small pages, and what a worker frees in one no other thread's
    // blocks can take: HandBackFreeHeap returns that room once the workers stop, which keeps the
    // peak near one thread's. More arenas would add to the peak and save little more time.
    mallopt(M_ARENA_MAX, CalculationArenas);
    AdvisedEnd = reinterpret_cast<std::uintptr_t>(sbrk(0));
  });
  if (!Advising) return;
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  std::uintptr_t from = AdvisedEnd.load(std::memory_order_relaxed);
  if (end <= from || !AdvisedEnd.compare_exchange_strong(from, end)) return;
  const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  from &= ~(pageSize - 1);
  madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE);
}

void HandBackFreeHeap() {
  malloc_trim(0);
  // The break may have come down: what grows above it again is advised again.
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  std::uintptr_t advised = AdvisedEnd.load(std::memory_order_relaxed);
  while (end < advised && !AdvisedEnd.compare_exchange_weak(advised, end)) {
  }
}
