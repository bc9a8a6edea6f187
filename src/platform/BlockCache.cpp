// A small per-thread cache of freed blocks of a few kilobytes, and the program's operator new and
// delete over it.
#include "platform/BlockCache.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace block_cache {
namespace {

// Plain data, so that reaching it costs no check of whether it was made; zeroed for every thread.
struct TThreadBlocks {
  void* Blocks[Slots];
  std::size_t Usable[Slots];
  int Count;
  bool Keeping;     // KeepOnThisThread
  bool Registered;  // the closer below is made, so the blocks are freed as the thread ends
  bool Closed;      // the thread is ending: nothing more is kept
};
thread_local TThreadBlocks Own;

// Frees the thread's blocks as it ends. Destructors of other thread objects may still free
// blocks after it; those then go straight back to the heap.
struct TCloser {
  ~TCloser() {
    Empty();
    Own.Closed = true;
  }
};
thread_local TCloser Closer;

void Remove(int k) {
  const auto after = static_cast<std::size_t>(Own.Count - 1 - k);
  std::memmove(&Own.Blocks[k], &Own.Blocks[k + 1], sizeof(void*) * after);
  std::memmove(&Own.Usable[k], &Own.Usable[k + 1], sizeof(std::size_t) * after);
  --Own.Count;
}

}  // namespace

void KeepOnThisThread(bool keep) noexcept {
  Own.Keeping = keep;
  if (!keep) Empty();
}

void* Take(std::size_t size) noexcept {
  if (size < LeastSize || size > GreatestSize) return nullptr;
  // Newest first: the block just freed is the one most likely still in the processor's cache.
  for (int k = Own.Count - 1; k >= 0; --k) {
    const std::size_t usable = Own.Usable[k];
    if (usable < size || usable - size > size / 16) continue;
    void* block = Own.Blocks[k];
    Remove(k);
    return block;
  }
  return nullptr;
}

void Give(void* block, std::size_t usable) noexcept {
  if (!Own.Keeping || usable < LeastSize || usable > GreatestSize + GreatestSize / 16 ||
      Own.Closed) {
    std::free(block);
    return;
  }
  if (!Own.Registered) {
    Own.Registered = true;
    // Using it makes it, which has its destructor run as the thread ends.
    static_cast<void>(&Closer);
  }
  if (Own.Count == Slots) {
    std::free(Own.Blocks[0]);
    Remove(0);
  }
  Own.Blocks[Own.Count] = block;
  Own.Usable[Own.Count] = usable;
  ++Own.Count;
}

void Empty() noexcept {
  for (int k = 0; k < Own.Count; ++k) std::free(Own.Blocks[k]);
  Own.Count = 0;
}

int Kept() noexcept { return Own.Count; }

}  // namespace block_cache

// The sanitizer's own operator new and delete stay in place under it: a block kept here would
// hide a use after its delete, and a block its operator new made would reach free() here. GCC
// says it builds with the sanitizer by a macro, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define PLUVEXIS_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLUVEXIS_ADDRESS_SANITIZER 1
#endif
#endif

#if !defined(PLUVEXIS_ADDRESS_SANITIZER)

void* operator new(std::size_t size) {
  if (void* block = block_cache::Take(size)) return block;
  for (;;) {
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void operator delete(void* block) noexcept {
  if (!block) return;
  if (!block_cache::Own.Keeping) {
    std::free(block);
    return;
  }
  block_cache::Give(block, malloc_usable_size(block));
}

void operator delete(void* block, std::size_t size) noexcept {
  if (!block) return;
  // A block made for fewer bytes never came from the cache (which gives at least as many as
  // asked for), nor is it kept.
  if (size < block_cache::LeastSize || !block_cache::Own.Keeping) {
    std::free(block);
    return;
  }
  block_cache::Give(block, malloc_usable_size(block));
}

#endif
