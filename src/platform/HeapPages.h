// Sets the C library's heap up for a large network's first run in a fresh process, which fills
// a heap of hundreds of megabytes: grown in large steps, large series kept in it, and the
// arenas the calculation's threads take handed back when they stop.
#pragma once

// Grows the heap in 32 MiB steps, keeps blocks under that size in it and the free room at its
// top for the next run, and keeps every thread on the one heap until a calculation shares it
// (ShareHeapAmong). Made once, before the first open or calculation; later calls cost an atomic
// read. The heap stays on the system's small pages (see HeapPages.cpp for why).
void TuneHeap();

// Lets a calculation's worker threads, threads in all with the calling one, take a few arenas of
// their own where more than two would queue for the one heap's lock. What a worker frees in one
// no other thread's blocks can take: see HandBackFreeHeap.
void ShareHeapAmong(int threads);
// Returns to the system the room the heap's arenas hold free, the unused top of this heap among
// it, once arenas were shared. A calculation calls it when its worker threads have stopped: what
// each freed in an arena of its own would otherwise stay resident beside the results, and no later
// block of the calling thread could take it.
void HandBackFreeHeap();
