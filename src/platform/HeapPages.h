// Keeps the C library's heap on transparent huge pages where the system hands them out only on
// request. A large network's first calculation in a fresh process fills a heap of hundreds of
// megabytes; on 4 KiB pages every one of them costs a fault on first touch, which is most of the
// time a user waits for on that first run.
#pragma once

// Advises whatever the heap grew by since the last call for huge pages. Cheap enough to call once
// a node (it reads the current break and returns when it has not moved). Does nothing where the
// system gives huge pages always, never, or not at all; failures are ignored, as the advice only
// changes speed. The first call also makes the heap grow in steps that can hold huge pages.
void KeepHeapOnHugePages();

// Lets a calculation's worker threads, threads in all with the calling one, take a few arenas of
// their own where more than two would queue for the one heap's lock. Each arena is on small pages,
// and what a worker frees in one no other thread's blocks can take: see HandBackFreeHeap.
void ShareHeapAmong(int threads);
// Returns to the system the room the heap's arenas hold free, the unused top of this heap among
// it, once arenas were shared. A calculation calls it when its worker threads have stopped: what
// each freed in an arena of its own would otherwise stay resident beside the results, and no later
// block of the calling thread could take it.
void HandBackFreeHeap();
