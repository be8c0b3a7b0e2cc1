// The lock the device's processes share inside a region: bounded waits, one
// initialisation, and a holder that died does not keep it.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/ce/kernel/file_mapping.h"
#include "platform/ce/kernel/shared_lock.h"
#include "tests/support/device_fixture.h"
#include "tests/support/lock_holder.h"
#include "tests/support/test_deadline.h"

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

  HANDLE mapping_ = nullptr;
  void* area_ = nullptr;
};

TEST_F(SharedLockTest, AnUninitialisedAreaIsNeverTaken) { EXPECT_FALSE(ce::EnterSharedLock(area_, 10ms)); }

// A second initialisation, from any process, leaves the lock as it is: it
// stays held by the other process.
TEST_F(SharedLockTest, AHeldLockTimesOutAndSurvivesASecondInitialisation) {
  velora::testing::SharedLockHolder holder(u"Lock");
  ASSERT_TRUE(holder.held());
  EXPECT_TRUE(ce::InitializeSharedLock(area_));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ce::EnterSharedLock(area_, 50ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
}

TEST_F(SharedLockTest, AHolderThatDiedLetsTheNextOneIn) {
  velora::testing::SharedLockHolder holder(u"Lock");
  ASSERT_TRUE(holder.held());
  holder.Kill();
  ASSERT_TRUE(ce::EnterSharedLock(area_, velora::testing::TestDeadline()));
  ce::LeaveSharedLock(area_);
  ASSERT_TRUE(ce::EnterSharedLock(area_, velora::testing::TestDeadline()));
  ce::LeaveSharedLock(area_);
}

}  // namespace
