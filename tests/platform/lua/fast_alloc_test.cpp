/*
 * Exercises failure injection around fast_malloc, fast_realloc and fast_free.
 * FailAllocationAfter(n) makes the nth following allocation fail, and a second count extends that
 * into a run of failures.
 */
#include "platform/lua/fast_alloc.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class FastAllocTest : public ::testing::Test {
 protected:
  ~FastAllocTest() override { lua_extras::FailAllocationAfter(0); }
};

TEST_F(FastAllocTest, NthAllocationFailsOnceThenAllocationsSucceedAgain) {
  lua_extras::FailAllocationAfter(3);
  void* first = fast_malloc(16);
  void* second = fast_realloc(nullptr, 16);
  void* third = fast_malloc(16);
  void* fourth = fast_malloc(16);
  EXPECT_NE(first, nullptr);
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(third, nullptr);
  EXPECT_NE(fourth, nullptr);
  fast_free(first);
  fast_free(second);
  fast_free(fourth);
}

TEST_F(FastAllocTest, ARunOfFailuresEndsAfterItsCount) {
  // Allocations 2 and 3 fail, and the fourth succeeds.
  lua_extras::FailAllocationAfter(2, 2);
  void* passes = fast_malloc(8);
  EXPECT_NE(passes, nullptr);
  EXPECT_EQ(fast_malloc(8), nullptr);
  EXPECT_EQ(fast_realloc(nullptr, 8), nullptr);
  void* after = fast_malloc(8);
  EXPECT_NE(after, nullptr);
  fast_free(passes);
  fast_free(after);
}

// A failed grow returns null and leaves the old block and its bytes in place.
TEST_F(FastAllocTest, FailedReallocKeepsTheOldBlock) {
  auto* block = static_cast<char*>(fast_malloc(8));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "velora!", 8);
  lua_extras::FailAllocationAfter(1);
  EXPECT_EQ(fast_realloc(block, 4096), nullptr);
  EXPECT_STREQ(block, "velora!");
  auto* grown = static_cast<char*>(fast_realloc(block, 4096));
  ASSERT_NE(grown, nullptr);
  EXPECT_STREQ(grown, "velora!");
  fast_free(grown);
}

// A realloc to size 0 is not counted, so the malloc after it is the first allocation and fails.
TEST_F(FastAllocTest, ReallocToZeroFreesAndIsNotCountedAsAnAllocation) {
  lua_extras::FailAllocationAfter(1);
  void* block = nullptr;
  EXPECT_EQ(fast_realloc(block, 0), nullptr);
  EXPECT_EQ(fast_malloc(1), nullptr);
  fast_compact();
}

// Each call to fast_allocation_permitted uses up one count, just as an allocation does.
TEST_F(FastAllocTest, AllocationsAnsweredFromKeptBlocksCountTowardsTheFailures) {
  lua_extras::FailAllocationAfter(2);
  EXPECT_TRUE(fast_allocation_permitted());
  EXPECT_FALSE(fast_allocation_permitted());
  void* after = fast_malloc(8);
  EXPECT_NE(after, nullptr);
  fast_free(after);
}

}  // namespace
