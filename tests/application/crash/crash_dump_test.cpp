/*
 * Checks where and how crash dumps are written. Each dump is a file in the device's log folder,
 * named from the device's local time. Its first line holds the exception code and the second
 * argument, and its memory line also goes to the debug output. PrepareCrashDumps runs before every
 * WriteCrashDump, which answers false when no folder can be had.
 */
#include "application/crash/crash_dump.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/ce/debug_output.h"
#include "platform/ce/time/clock.h"
#include "tests/support/device_fixture.h"

namespace {

namespace fs = std::filesystem;
using Velora::PrepareCrashDumps;
using Velora::WriteCrashDump;

class CrashDumpTest : public velora::testing::DeviceTest {
 protected:
  // The folder as it is made when none exists. The case test below creates another spelling first.
  fs::path Folder() const { return device_.path() / "fs" / "ZeqLog"; }

  std::set<std::string> Dumps() const {
    std::set<std::string> names;
    std::error_code ignored;
    // Errors are ignored, so a missing folder gives an empty set rather than an exception.
    for (const auto& entry : fs::directory_iterator(Folder(), ignored)) names.insert(entry.path().filename());
    return names;
  }

  std::string FirstLine(const std::string& name) const {
    std::ifstream file(Folder() / name);
    std::string line;
    std::getline(file, line);
    return line;
  }

  static FILETIME UtcTime(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute,
                          uint16_t second) {
    // The day-of-week field is left 0, since the conversion ignores it.
    const SYSTEMTIME time{year, month, 0, day, hour, minute, second, 0};
    FILETIME fileTime = 0;
    SystemTimeToFileTime(&time, &fileTime);
    return fileTime;
  }

  // The dumps' memory lines go to the debug output as well.
  ce::DebugOutputCapture debugOutput_{true};
};

TEST_F(CrashDumpTest, TwoDumpsInTheSameSecondKeepBothFiles) {
  // 03:04:05 UTC is 04:04:05 on the device's clock (UTC+1 in January).
  ce::FakeClock clock(0, UtcTime(2026, 1, 2, 3, 4, 5));
  PrepareCrashDumps();
  ASSERT_TRUE(WriteCrashDump(0xE06D7363, 0));
  ASSERT_TRUE(WriteCrashDump(0xC0000005, 0x1234));
  // A second dump in the same second gets a "_1" suffix instead of overwriting the first.
  EXPECT_EQ(Dumps(), (std::set<std::string>{"Velora_20260102_040405.dmp", "Velora_20260102_040405_1.dmp"}));
  EXPECT_EQ(FirstLine("Velora_20260102_040405.dmp"), "ExceptionInfo,0xE06D7363,0x00000000");
  // Both values are written as 8-digit upper-case hex, so 0x1234 becomes 0x00001234.
  EXPECT_EQ(FirstLine("Velora_20260102_040405_1.dmp"), "ExceptionInfo,0xC0000005,0x00001234");
}

TEST_F(CrashDumpTest, AnExistingFolderIsFoundWhateverItsCase) {
  ce::FakeClock clock(0, UtcTime(2026, 11, 30, 22, 59, 58));
  fs::create_directories(device_.path() / "fs" / "zeqlog");
  PrepareCrashDumps();
  ASSERT_TRUE(WriteCrashDump(0xE06D7363, 0));
  EXPECT_TRUE(fs::exists(device_.path() / "fs" / "zeqlog" / "Velora_20261130_235958.dmp"));
  // The existing lower-case folder is reused, and no second folder is made.
  EXPECT_FALSE(fs::exists(Folder()));
}

TEST_F(CrashDumpTest, TheMemoryLineGoesToTheDebugOutputToo) {
  PrepareCrashDumps();
  ASSERT_TRUE(WriteCrashDump(0xE06D7363, 0));
  const auto dumps = Dumps();
  ASSERT_EQ(dumps.size(), 1u);
  std::ifstream file(Folder() / *dumps.begin());
  std::string line, memory;
  while (std::getline(file, line)) {
    if (line.starts_with("Memory,")) memory = line;
  }
  ASSERT_FALSE(memory.empty());
  const std::u16string text = debugOutput_.Text();
  // The debug output is exactly the memory line, widened to UTF-16, plus a newline.
  EXPECT_EQ(text, std::u16string(memory.begin(), memory.end()) + u"\n");
}

TEST_F(CrashDumpTest, NoFolderThatCanBeMadeMeansNoDump) {
  // A file where the folder belongs.
  std::ofstream(device_.path() / "fs" / "ZeqLog") << "x";
  PrepareCrashDumps();
  EXPECT_FALSE(WriteCrashDump(0xE06D7363, 0));
}

}  // namespace
