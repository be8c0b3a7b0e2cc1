/*
 * Checks that CoInitializeEx keeps a count for each thread. A thread's first call answers S_OK,
 * and each later one answers S_FALSE until as many CoUninitialize calls bring the count back to
 * zero. A non-null reserved pointer is refused with E_INVALIDARG.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/ce/kernel/com.h"

namespace {

TEST(ComTest, EachThreadCountsItsOwnInitialisations) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
  HRESULT other = E_FAIL;
  // This thread holds two initialisations, yet the new thread starts at zero and gets S_OK.
  std::thread([&] {
    other = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CoUninitialize();
  }).join();
  EXPECT_EQ(other, S_OK);
  CoUninitialize();
  // One uninitialise left the count at one, so this answers S_FALSE. The next two calls bring it
  // back to zero.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
  CoUninitialize();
  CoUninitialize();
  // Balanced: the next call initialises afresh.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  CoUninitialize();
}

TEST(ComTest, ReservedMustBeNull) {
  int reserved = 0;
  EXPECT_EQ(CoInitializeEx(&reserved, COINIT_MULTITHREADED), E_INVALIDARG);
  // A refused call initialises nothing.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  CoUninitialize();
}

}  // namespace
