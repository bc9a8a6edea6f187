// Tests of the per-thread cache of freed blocks: which blocks it takes back for which sizes, how
// much it holds, and that a thread's blocks go back to the heap as it stops keeping them or ends
// (the leak checker of the sanitized build sees any that do not).
#include "platform/BlockCache.h"

#include <malloc.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using namespace block_cache;

// Defined only when the address sanitizer's run-time is in the program, whichever compiler built it.
extern "C" int __asan_address_is_poisoned(const volatile void* address) __attribute__((weak));

// A block from the heap, given to the cache as the program's delete gives it.
void* GiveNew(std::size_t size) {
  void* block = std::malloc(size);
  Give(block, malloc_usable_size(block));
  return block;
}

class BlockCacheTest : public ::testing::Test {
protected:
  void SetUp() override { KeepOnThisThread(true); }
  void TearDown() override { KeepOnThisThread(false); }
};

TEST_F(BlockCacheTest, ABlockIsTakenAgainOnlyForASizeItFitsClosely) {
  const struct {
    const char* name;
    std::size_t given;
    std::size_t asked;
    bool taken;
  } cases[] = {
      {"the same size", 24008, 24008, true},
      {"a little less", 24008, 23000, true},
      {"far less, which would waste the block", 24008, 12000, false},
      {"more than it holds", 17128, 24008, false},
      {"the least size kept", LeastSize, LeastSize, true},
      {"the greatest size kept", GreatestSize, GreatestSize, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    void* given = GiveNew(c.given);
    ASSERT_EQ(Kept(), 1);
    void* taken = Take(c.asked);
    EXPECT_EQ(taken, c.taken ? given : nullptr);
    if (taken) {
      EXPECT_GE(malloc_usable_size(taken), c.asked);
      std::free(taken);
    }
    Empty();
  }
}

// The program's delete keeps a block on a keeping thread; under the address sanitizer its own
// operator new and delete stay in place, which see every block freed, and nothing is kept.
TEST_F(BlockCacheTest, TheProgramsDeleteKeepsBlocksExceptUnderTheAddressSanitizer) {
  const bool sanitized = __asan_address_is_poisoned != nullptr;
  void* block = ::operator new(4000);
  static_cast<volatile char*>(block)[0] = 1;
  ::operator delete(block);
  EXPECT_EQ(Kept(), sanitized ? 0 : 1) << (sanitized ? "sanitized" : "not sanitized");
}

TEST_F(BlockCacheTest, SmallAndLargeBlocksGoStraightBackToTheHeap) {
  for (std::size_t size : {std::size_t{16}, LeastSize - 100, 2 * GreatestSize}) {
    SCOPED_TRACE(size);
    GiveNew(size);
    EXPECT_EQ(Kept(), 0);
    EXPECT_EQ(Take(size), nullptr);
  }
}

TEST_F(BlockCacheTest, AThreadThatStopsKeepingFreesWhatItKeptAndKeepsNoMore) {
  GiveNew(8000);
  GiveNew(9000);
  KeepOnThisThread(false);
  EXPECT_EQ(Kept(), 0);
  GiveNew(8000);
  EXPECT_EQ(Kept(), 0);
  EXPECT_EQ(Take(8000), nullptr);
}

TEST_F(BlockCacheTest, AFullCacheLetsTheOldestGoAndGivesTheNewestFirst) {
  std::vector<void*> given;
  for (int k = 0; k < Slots + 3; ++k) given.push_back(GiveNew(4000 + 8 * static_cast<std::size_t>(k)));
  EXPECT_EQ(Kept(), Slots);
  // The three oldest went back to the heap; of the rest, any fits 4000 bytes, the newest first.
  void* first = Take(4000 + 8 * (Slots + 2));
  EXPECT_EQ(first, given.back());
  std::free(first);
  void* next = Take(4000 + 8 * 3);
  EXPECT_EQ(next, given[static_cast<std::size_t>(Slots + 1)]);
  std::free(next);
}

TEST_F(BlockCacheTest, AThreadsBlocksAreItsOwnAndFreedAsItEnds) {
  void* mine = GiveNew(8000);
  std::thread other([] {
    KeepOnThisThread(true);
    EXPECT_EQ(Take(8000), nullptr);
    for (int k = 0; k < Slots; ++k) GiveNew(8000);
    EXPECT_EQ(Kept(), Slots);
  });
  other.join();
  EXPECT_EQ(Take(8000), mine);
  std::free(mine);
}

}  // namespace
