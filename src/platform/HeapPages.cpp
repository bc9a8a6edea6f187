// The heap's settings for large runs, made through the C library's tuning calls, and huge pages
// for what a calculation adds to it.
//
// Only the heap a calculation grows is advised for transparent huge pages, and only while it
// runs. A first calculation of a large network fills hundreds of megabytes of fresh heap, and on
// 4 KiB pages each costs a fault on first touch (82,000 faults at 20,000 nodes, against 7,700 on
// huge pages): on a virtual machine a fault is dear. The open of a project is never advised.
// Where a virtual machine reports free memory back to its host, a fresh huge page may come from
// such memory and the host fills it again on first touch: 11 to 15 ms a MiB, against 0.4 to 0.6
// for small pages. A program that advised its whole heap opened 10,000 nodes a few seconds
// after its start in 0.3 to 0.5 s instead of 0.06 (program_bench). So the free top of the heap
// is advised back to small pages as a calculation ends: what an open takes next is small pages,
// or huge ones the calculation has already touched.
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

// The heap grows by steps of this size; the untouched part of a step costs nothing. A step holds
// several huge pages.
constexpr int HeapGrowthStep = 32 << 20;

// The most arenas the heap has for a calculation on more than two threads, the main one among
// them: one a thread up to this many (more threads than this were never measured).
constexpr int MostCalculationArenas = 8;

constexpr std::uintptr_t HugePageSize = 2 << 20;

std::once_flag Tuned;
std::atomic<bool> ArenasShared{false};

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
// Calculations running (one nested in another counts once), and the end of the heap advised so
// far while one runs (0 while none runs).
std::atomic<int> CalculationsRunning{0};
std::atomic<std::uintptr_t> AdvisedEnd{0};

std::uintptr_t HeapEnd() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

std::atomic<int> FreeTopLookups{0};

// Where the free room at the top of the heap begins: the heap's last block, which the next
// growth extends. None (the end) when the C library says nothing sensible of it.
std::uintptr_t FreeTopStart(std::uintptr_t end) {
  FreeTopLookups.fetch_add(1, std::memory_order_relaxed);
  const std::size_t top = mallinfo2().keepcost;
  return top < end ? end - top : end;
}

void Advise(std::uintptr_t from, std::uintptr_t to, int advice) {
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, advice);
}

}  // namespace

void TuneHeap() {
  std::call_once(Tuned, [] {
    // Setting one of these stops the C library tuning the others as it goes; set them as it
    // would have tuned them for large blocks, so large series stay in the heap and freed space at
    // its top is kept for the next run rather than handed back and faulted in again.
    mallopt(M_TOP_PAD, HeapGrowthStep);
    mallopt(M_MMAP_THRESHOLD, HeapGrowthStep);
    mallopt(M_TRIM_THRESHOLD, 2 * HeapGrowthStep);
    // Other threads allocate from the one heap too, not from arenas of their own, until a
    // calculation on threads asks for some (ShareHeapAmong).
    mallopt(M_ARENA_MAX, 1);
  });
}

THugePagesForCalculation::THugePagesForCalculation() {
  TuneHeap();
  std::call_once(Checked, [] { Advising = HugePagesOnRequest(); });
  if (!Advising || CalculationsRunning.fetch_add(1) > 0) return;
  // The free top the open left is the calculation's first room: from its first whole huge page.
  const std::uintptr_t end = HeapEnd();
  const std::uintptr_t from = (FreeTopStart(end) + HugePageSize - 1) & ~(HugePageSize - 1);
  AdvisedEnd = std::min(from, end);
  KeepCalculationOnHugePages();
}

THugePagesForCalculation::~THugePagesForCalculation() {
  if (!Advising || CalculationsRunning.fetch_sub(1) > 1) return;
  const std::uintptr_t end = HeapEnd();
  // A huge page partly in use stays as it is: it has been touched.
  const std::uintptr_t from = (FreeTopStart(end) + HugePageSize - 1) & ~(HugePageSize - 1);
  Advise(from, std::min(end, AdvisedEnd.load()), MADV_NOHUGEPAGE);
  AdvisedEnd = 0;
}

void KeepCalculationOnHugePages() {
  if (CalculationsRunning.load(std::memory_order_relaxed) == 0) return;
  const std::uintptr_t end = HeapEnd();
  std::uintptr_t from = AdvisedEnd.load(std::memory_order_relaxed);
  if (from == 0 || end <= from || !AdvisedEnd.compare_exchange_strong(from, end)) return;
  const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  Advise(from & ~(pageSize - 1), end, MADV_HUGEPAGE);
}

int HeapFreeTopLookups() { return FreeTopLookups.load(std::memory_order_relaxed); }

void ShareHeapAmong(int threads) {
  TuneHeap();
  // With the one heap, more than two threads queued for its lock about a dozen times a node, for
  // a fifth of their time; two hardly wait, and the second one's arena would cost it more in
  // first touches than it saves. Eight threads on four arenas still spent near a tenth of their
  // time in the kernel, waking each other at the arenas' locks; an arena a thread added a
  // sixteenth of a KiB a node to the peak.
  if (threads <= 2) return;
  mallopt(M_ARENA_MAX, std::min(threads, MostCalculationArenas));
  ArenasShared = true;
}

void HandBackFreeHeap() {
  if (!ArenasShared) return;
  malloc_trim(0);
  // The break may have come down: what grows above it again is advised again.
  const std::uintptr_t end = HeapEnd();
  std::uintptr_t advised = AdvisedEnd.load(std::memory_order_relaxed);
  while (advised != 0 && end < advised && !AdvisedEnd.compare_exchange_weak(advised, end)) {
  }
}
