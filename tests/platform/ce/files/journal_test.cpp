#include "platform/ce/files/journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/text.h"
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

// Something put in the journal's place: nothing a program journals may land
// outside the device root, and no writer or reader may wait on it.
struct Planted {
  const char* name;
  void (*make)(const std::filesystem::path& journal, const std::filesystem::path& outside);
};

class PlantedJournalTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<Planted> {};

TEST_P(PlantedJournalTest, TakesNoLineAndIsNamedOnce) {
  const std::filesystem::path journal = ce::RunDirectory() / "journal";
  const std::filesystem::path outside = device_.path() / "outside";
  std::ofstream(outside) << "kept\n";
  ASSERT_TRUE(ce::AppendJournalLine(u"before"));
  std::filesystem::remove(journal);
  GetParam().make(journal, outside);
  const ce::DebugOutputCapture debug(true);
  for (int event = 0; event < 3; ++event) EXPECT_FALSE(ce::AppendJournalLine(u"launch x"));
  EXPECT_EQ(ce::ReadJournalLines(), std::nullopt);
  std::ifstream kept(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept\n");
  const std::u16string text = debug.Text();
  const std::u16string name = ce::Utf8ToUtf16(journal.string());
  const size_t first = text.find(name);
  EXPECT_NE(first, std::u16string::npos) << ce::Utf16ToUtf8(text);
  EXPECT_EQ(text.find(name, first + 1), std::u16string::npos) << ce::Utf16ToUtf8(text);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PlantedJournalTest,
    ::testing::Values(Planted{"LinkOutside",
                              [](const std::filesystem::path& journal, const std::filesystem::path& outside) {
                                std::filesystem::create_symlink(outside, journal);
                              }},
                      Planted{"Fifo",
                              [](const std::filesystem::path& journal, const std::filesystem::path&) {
                                ASSERT_EQ(mkfifo(journal.c_str(), 0600), 0);
                              }},
                      Planted{"Folder",
                              [](const std::filesystem::path& journal, const std::filesystem::path&) {
                                std::filesystem::create_directory(journal);
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
