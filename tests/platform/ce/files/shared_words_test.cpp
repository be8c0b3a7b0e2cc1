// Words every program of a device root shares: what one process adds another
// sees, steps taken at once by many are each taken once, and a run/ folder
// other users could write gives a process words of its own.
#include "platform/ce/files/shared_words.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/ce/files/device_root.h"
#include "tests/support/device_fixture.h"

namespace {

using SharedWordsTest = velora::testing::DeviceTest;

TEST_F(SharedWordsTest, ProcessesTakingNumbersAtOnceEachGetTheirOwn) {
  constexpr int kProcesses = 4;
  constexpr int kTakes = 1000;
  const auto words = ce::SharedWords::Of("test_words", 2);
  ASSERT_TRUE(words->shared());
  int results[2];
  ASSERT_EQ(pipe(results), 0);
  for (int i = 0; i < kProcesses; ++i) {
    if (fork() == 0) {
      close(results[0]);
      for (int take = 0; take < kTakes; ++take) {
        const uint64_t number = words->Word(1).fetch_add(1);
        if (write(results[1], &number, sizeof number) != sizeof number) _exit(1);
      }
      _exit(0);
    }
  }
  close(results[1]);
  std::set<uint64_t> taken;
  for (uint64_t number = 0; read(results[0], &number, sizeof number) == sizeof number;) taken.insert(number);
  close(results[0]);
  for (int i = 0; i < kProcesses; ++i) wait(nullptr);
  EXPECT_EQ(taken.size(), size_t{kProcesses} * kTakes) << "a number was taken twice";
  EXPECT_EQ(*taken.rbegin(), uint64_t{kProcesses} * kTakes - 1);
  EXPECT_EQ(words->Word(0).load(), 0u) << "the other word is untouched";
}

TEST_F(SharedWordsTest, ARunFolderOthersCanWriteGivesWordsOfThisProcessAlone) {
  ASSERT_EQ(chmod(ce::RunDirectory().c_str(), 0777), 0);
  const auto words = ce::SharedWords::Of("test_words", 1);
  EXPECT_FALSE(words->shared());
  words->Word(0).store(7);
  EXPECT_FALSE(std::filesystem::exists(ce::RunDirectory() / "test_words"));
  EXPECT_EQ(ce::SharedWords::Of("test_words", 1)->Word(0).load(), 7u) << "the same words for the whole root";
}

TEST_F(SharedWordsTest, ANewDeviceRootHasWordsOfItsOwn) {
  ce::SharedWords::Of("test_words", 1)->Word(0).store(5);
  velora::testing::TempDeviceRoot other;
  EXPECT_EQ(ce::SharedWords::Of("test_words", 1)->Word(0).load(), 0u);
}

}  // namespace
