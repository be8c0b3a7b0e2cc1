// The lock the device's processes share inside a region: bounded waits, one
// initialisation, and a holder that died does not keep it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

#include "platform/ce/kernel/file_mapping.h"
#include "platform/ce/kernel/shared_lock.h"
#include "tests/support/device_fixture.h"

namespace {

using namespace std::chrono_literals;

class SharedLockTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override {
    mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, ce::kSharedLockSize, u"Lock");
    ASSERT_NE(mapping_, nullptr);
    area_ = MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    ASSERT_NE(area_, nullptr);
  }
  void TearDown() override {
    UnmapViewOfFile(area_);
    CloseHandle(mapping_);
  }

  // A child that takes the lock, says so through a pipe and then waits to be
  // killed, still holding it.
  pid_t StartHolder() {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
      close(ready[0]);
      if (!ce::InitializeSharedLock(area_) || !ce::EnterSharedLock(area_, 1000ms)) _exit(1);
      const char taken = 'y';
      if (write(ready[1], &taken, 1) != 1) _exit(1);
      for (;;) pause();
    }
    close(ready[1]);
    char taken = 0;
    const bool said = read(ready[0], &taken, 1) == 1;
    close(ready[0]);
    return said ? child : -1;
  }

  HANDLE mapping_ = nullptr;
  void* area_ = nullptr;
};

TEST_F(SharedLockTest, AnUninitialisedAreaIsNeverTaken) { EXPECT_FALSE(ce::EnterSharedLock(area_, 10ms)); }

// A second initialisation, from any process, leaves the lock as it is: it
// stays held by the other process.
TEST_F(SharedLockTest, AHeldLockTimesOutAndSurvivesASecondInitialisation) {
  const pid_t holder = StartHolder();
  ASSERT_GT(holder, 0);
  EXPECT_TRUE(ce::InitializeSharedLock(area_));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ce::EnterSharedLock(area_, 50ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
}

TEST_F(SharedLockTest, AHolderThatDiedLetsTheNextOneIn) {
  const pid_t holder = StartHolder();
  ASSERT_GT(holder, 0);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  ASSERT_TRUE(ce::EnterSharedLock(area_, 1000ms));
  ce::LeaveSharedLock(area_);
  ASSERT_TRUE(ce::EnterSharedLock(area_, 1000ms));
  ce::LeaveSharedLock(area_);
}

}  // namespace
