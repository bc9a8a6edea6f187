// Sets the C library's heap up for a large network's first run in a fresh process, which fills
// a heap of hundreds of megabytes: grown in large steps, large series kept in it, what a
// calculation adds to it on huge pages where the system gives them on request, and the arenas
// the calculation's threads take handed back when they stop.
#pragma once

// Grows the heap in 32 MiB steps, keeps blocks under that size in it and the free room at its
// top for the next run, and keeps every thread on the one heap until a calculation shares it
// (ShareHeapAmong). Made once, before the first open or calculation; later calls cost an atomic
// read. The heap is on the system's small pages but while a calculation runs (see below).
void TuneHeap();

// While one lives, what the heap grows by (and the free room at its top as it starts) is advised
// for transparent huge pages, where the system gives them only on request; as the last one ends,
// the heap's free top goes back to small pages, so that an open met later takes no fresh huge
// page (see HeapPages.cpp for why). A calculation holds one; nested ones count as one. Does
// nothing where the system gives huge pages always, never, or not at all; failures are ignored,
// as the advice only changes speed.
class THugePagesForCalculation {
public:
  THugePagesForCalculation();
  ~THugePagesForCalculation();
  THugePagesForCalculation(const THugePagesForCalculation&) = delete;
  THugePagesForCalculation& operator=(const THugePagesForCalculation&) = delete;
};
// How many times a calculation's start or end looked for where the heap's free top starts: each
// walks every free block of the heap, so a calculation of many nodes in turn looks once.
int HeapFreeTopLookups();
// Advises what the heap grew by since the last call, while a calculation runs. Cheap enough to
// call once a node, on any thread (it reads the current break and returns when it has not moved).
void KeepCalculationOnHugePages();

// Lets a calculation's worker threads, threads in all with the calling one, take a few arenas of
// their own where more than two would queue for the one heap's lock. What a worker frees in one
// no other thread's blocks can take: see HandBackFreeHeap.
void ShareHeapAmong(int threads);
// Returns to the system the room the heap's arenas hold free, the unused top of this heap among
// it, once arenas were shared. A calculation calls it when its worker threads have stopped: what
// each freed in an arena of its own would otherwise stay resident beside the results, and no later
// block of the calling thread could take it.
void HandBackFreeHeap();
