// Huge-page advice for the heap's growth, read off the program break.
#include "platform/HeapPages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>

namespace {

// Steps of this size hold several 2 MiB huge pages; the untouched part of a step costs nothing.
constexpr int HeapGrowthStep = 32 << 20;

// The most arenas the heap has for a calculation on more than two threads, this advised one
// among them: one a thread up to this many (more threads than this were never measured).
constexpr int MostCalculationArenas = 8;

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
std::atomic<bool> ArenasShared{false};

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
    // Other threads allocate from this advised heap too, not from arenas of their own on small
    // pages, until a calculation on threads asks for some (ShareHeapAmong).
    mallopt(M_ARENA_MAX, 1);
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

void ShareHeapAmong(int threads) {
  KeepHeapOnHugePages();
  // With the one heap, more than two threads queued for its lock about a dozen times a node, for
  // a fifth of their time; two hardly wait, and an arena of small pages would cost the second one
  // more in first touches than it saves. Eight threads on four arenas still spent near a tenth
  // of their time in the kernel, waking each other at the arenas' locks; an arena a thread added
  // a sixteenth of a KiB a node to the peak.
  if (!Advising || threads <= 2) return;
  mallopt(M_ARENA_MAX, std::min(threads, MostCalculationArenas));
  ArenasShared = true;
}

void HandBackFreeHeap() {
  if (!ArenasShared) return;
  malloc_trim(0);
  // The break may have come down: what grows above it again is advised again.
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  std::uintptr_t advised = AdvisedEnd.load(std::memory_order_relaxed);
  while (end < advised && !AdvisedEnd.compare_exchange_weak(advised, end)) {
  }
}
