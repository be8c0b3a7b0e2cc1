/*
 * Tests WaitForMutex on named mutexes. A free mutex is taken at once, and its owner may take it
 * again but must release it as many times. Another process's ownership makes a wait last its whole
 * timeout, and an owner's death turns the next wait into WAIT_ABANDONED.
 */
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/ce/kernel/named_mutex.h"
#include "platform/ce/last_error.h"
#include "tests/support/device_fixture.h"
#include "tests/support/mutex_owner.h"

namespace {

constexpr const char16_t* kName = u"WAIT_TEST_MUTEX";

class NamedMutexWaitTest : public velora::testing::DeviceTest {};

TEST_F(NamedMutexWaitTest, AFreeMutexIsTakenAndTakenAgainByItsOwner) {
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, kName);
  ASSERT_NE(mutex, nullptr);
  // A zero timeout is enough for a free mutex; the second take by the same owner nests, so two
  // releases succeed and a third fails.
  EXPECT_EQ(WaitForMutex(mutex, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForMutex(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_FALSE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

// The owner is forked before this process opens the name: a handle open
// across the fork would share its owner lock with the child.
TEST_F(NamedMutexWaitTest, OutcomesAgainstAnotherProcess) {
  {
    velora::testing::MutexOwner owner(kName);
    ASSERT_EQ(owner.result(), WAIT_OBJECT_0);
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, kName);
    ASSERT_NE(mutex, nullptr);
    const auto start = std::chrono::steady_clock::now();
    // The other process owns the mutex, so the wait runs its full 200 ms and ends in a timeout.
    EXPECT_EQ(WaitForMutex(mutex, 200), WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    owner.Release();
    EXPECT_EQ(WaitForMutex(mutex, 1000), WAIT_OBJECT_0) << "released by its owner";
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
  }
  {
    velora::testing::MutexOwner owner(kName);
    ASSERT_EQ(owner.result(), WAIT_OBJECT_0);
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, kName);
    ASSERT_NE(mutex, nullptr);
    owner.Kill();
    // The owner was killed while owning it: the wait still takes the mutex but reports it
    // abandoned.
    EXPECT_EQ(WaitForMutex(mutex, 1000), WAIT_ABANDONED) << "its owner died owning it";
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForMutex(mutex, 0), WAIT_OBJECT_0) << "a clean release leaves no mark";
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
  }
}

TEST_F(NamedMutexWaitTest, AnotherThreadWaitsForTheOwningThread) {
  const HANDLE mutex = CreateMutexW(nullptr, TRUE, kName);
  ASSERT_NE(mutex, nullptr);
  DWORD other = WAIT_FAILED;
  // The creator asked for initial ownership with TRUE, so another thread of this process is no
  // owner and its wait times out.
  std::thread([&] { other = WaitForMutex(mutex, 50); }).join();
  EXPECT_EQ(other, WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(mutex));
  std::thread([&] {
    other = WaitForMutex(mutex, 50);
    // Released in the same thread, since only the thread that took the mutex may release it.
    ReleaseMutex(mutex);
  }).join();
  EXPECT_EQ(other, WAIT_OBJECT_0);
  SetLastError(0);
  // A number that is no handle fails the wait with WAIT_FAILED and an invalid-handle error.
  EXPECT_EQ(WaitForMutex(reinterpret_cast<HANDLE>(12345), 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(mutex);
}

}  // namespace
