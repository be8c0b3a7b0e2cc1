#include "platform/ce/files/journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/ce/files/device_root.h"
#include "tests/support/device_fixture.h"

namespace {

using JournalTest = velora::testing::DeviceTest;
using Lines = std::vector<std::string>;

TEST_F(JournalTest, AbsentJournalReadsAsEmpty) { EXPECT_EQ(ce::ReadJournalLines(), Lines{}); }

TEST_F(JournalTest, EventsFollowEachOtherOneLineEach) {
  ASSERT_TRUE(ce::AppendJournalLine(u"launch \\Windows\\a.exe"));
  ASSERT_TRUE(ce::AppendJournalLine(u"call +49 \u4E2D"));
  ASSERT_TRUE(ce::AppendJournalLine(u"sound\r\nring\n"));
  EXPECT_EQ(ce::ReadJournalLines(), (Lines{"launch \\Windows\\a.exe", "call +49 \xE4\xB8\xAD", "sound  ring "}));
}

TEST_F(JournalTest, MissingRunFolderIsMade) {
  std::filesystem::remove_all(ce::RunDirectory());
  ASSERT_TRUE(ce::AppendJournalLine(u"x"));
  EXPECT_EQ(ce::ReadJournalLines(), Lines{"x"});
  EXPECT_EQ(std::filesystem::status(ce::RunDirectory()).permissions(), std::filesystem::perms::owner_all);
}

TEST_F(JournalTest, UnwritableJournalIsReported) {
  std::filesystem::remove_all(ce::RunDirectory());
  std::ofstream(ce::RunDirectory()) << "not a folder";
  EXPECT_FALSE(ce::AppendJournalLine(u"x"));
}

TEST_F(JournalTest, WritersAtTheSameTimeNeverSplitALine) {
  constexpr int kWriters = 8;
  constexpr int kLines = 200;
  const std::u16string padding(300, u'p');
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([w, &padding] {
      for (int i = 0; i < kLines; ++i) {
        const std::string tag = std::to_string(w) + ":" + std::to_string(i) + " ";
        ce::AppendJournalLine(std::u16string(tag.begin(), tag.end()) + padding);
      }
    });
  }
  for (auto& writer : writers) writer.join();

  const auto lines = ce::ReadJournalLines();
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), size_t{kWriters * kLines});
  std::set<std::string> seen;
  for (const auto& line : *lines) {
    const auto space = line.find(' ');
    ASSERT_NE(space, std::string::npos) << line;
    EXPECT_EQ(line.substr(space + 1), std::string(300, 'p'));
    seen.insert(line.substr(0, space));
  }
  EXPECT_EQ(seen.size(), size_t{kWriters * kLines});
}

}  // namespace
