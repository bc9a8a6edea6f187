// The heap's settings for large runs, made through the C library's tuning calls.
//
// The heap is not advised for transparent huge pages. Where a virtual machine reports free
// memory back to its host (as this one does, in blocks of 8 MiB), a fresh huge page comes from
// such a block and the host fills it again on first touch: 11 to 15 ms a MiB, against 0.4 to
// 0.6 for small pages, which come from memory the guest still holds. Only a process that started
// within a second or two of another one freeing huge pages met them warm; a program that shows
// its window, or a user who opens a file a while after the last run, met them cold, and its
// open of 10,000 nodes took 0.3 to 0.5 s instead of 0.06 (program_bench).
#include "platform/HeapPages.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

// The heap grows by steps of this size; the untouched part of a step costs nothing.
constexpr int HeapGrowthStep = 32 << 20;

// The most arenas the heap has for a calculation on more than two threads, the main one among
// them: one a thread up to this many (more threads than this were never measured).
constexpr int MostCalculationArenas = 8;

std::once_flag Tuned;
std::atomic<bool> ArenasShared{false};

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
  if (ArenasShared) malloc_trim(0);
}
