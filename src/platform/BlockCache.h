// Each thread keeps the last few blocks of a few kilobytes it freed, and takes them again for
// blocks of nearly the same size. A calculation's worker threads make and drop about a dozen such
// blocks a node (the series worked out along the way); from one shared heap each of those would
// wait on the heap's lock. The program's operator new and delete go through it (not under the
// address sanitizer, which must see every block freed), on the threads that ask for it: a
// calculation's threads while they calculate. Elsewhere a freed block goes straight back to the
// heap, where the next block of any size may take its room.
#pragma once

#include <cstddef>

namespace block_cache {

// Sizes the cache holds, in bytes: smaller blocks are kept per thread by the C library already.
// (Most of those that reach its shared heap are kept results, which no cache would save.)
constexpr std::size_t LeastSize = 1024 + 1;
constexpr std::size_t GreatestSize = 32 * 1024;
constexpr int Slots = 16;  // blocks kept a thread

// Has this thread keep blocks from now on (true), or keep none and free those it kept (false).
// A thread starts keeping none.
void KeepOnThisThread(bool keep) noexcept;

// A block of at least size bytes from this thread's cache, nullptr when it holds none that fits
// within a sixteenth more than size.
void* Take(std::size_t size) noexcept;

// Keeps a block from malloc (usable bytes as malloc_usable_size gives them) for this thread, or
// frees it: when the thread keeps none, when it is outside the cached sizes, when the thread is
// ending, and the oldest block kept when the cache is full.
void Give(void* block, std::size_t usable) noexcept;

// Frees every block this thread keeps.
void Empty() noexcept;

// Blocks this thread keeps now.
int Kept() noexcept;

}  // namespace block_cache
