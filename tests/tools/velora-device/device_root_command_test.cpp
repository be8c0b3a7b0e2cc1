// velora-device on a device root that cannot serve: one that is not there (a
// typo in --device), a folder with no device in it, or one whose path is
// longer than its databases allow. Every command says so in one line and
// fails before it makes anything; a root just at the limit holds the whole
// device.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ce/files/device_init_mark.h"
#include "platform/ce/files/device_root.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"
#include "tools/velora-device/commands.h"

namespace {

namespace fs = std::filesystem;
using velora::testing::DeviceTest;
using velora::testing::DeviceToolCommand;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;
using velora::testing::TempDeviceRoot;

// The words of each command but init, bare (the root is looked at before
// the words are), and of a few as they are used.
std::vector<std::vector<std::string>> EveryCommand() {
  std::vector<std::vector<std::string>> commands = {
      {"window", "list"},
      {"journal"},
      {"reg", "get", "HKCU", "Software\\Zeq\\Velora", "EnableLandscape"},
      {"reg", "set", "HKCU", "Software\\Zeq", "Probe", "dword", "1"},
      {"send", "home"},
      {"send", "message", "WMVeloraAppPing", "0", "5"},
      {"window", "open", "Notes"},
  };
  for (const velora::device::Command* command : velora::device::Commands()) {
    if (command->name != "init") commands.push_back({std::string(command->name)});
  }
  return commands;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// The names in a folder, sorted.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

using MissingDeviceRootTest = DeviceTest;

TEST_F(MissingDeviceRootTest, EveryCommandButInitNamesItAndHowToMakeOneAndMakesNothing) {
  const fs::path missing = device_.path() / "typo" / "phone";
  const std::string line = "velora-device: there is no device root at " + missing.string() +
                           "; make one with: velora-device --device " + missing.string() + " init\n";
  for (const auto& words : EveryCommand()) {
    const ProcessResult result = RunProgram(DeviceToolCommand(missing, words));
    EXPECT_EQ(result.exitCode, 1) << Joined(words);
    EXPECT_EQ(result.err, line) << Joined(words);
    EXPECT_EQ(result.out, "") << Joined(words);
    ASSERT_FALSE(fs::exists(device_.path() / "typo")) << Joined(words) << " made the root's folder";
  }
}

// An empty folder, or a device whose init was killed, is refused as a
// missing root would be, and nothing is written there; init then makes the
// device that the line names.
TEST_F(MissingDeviceRootTest, EveryCommandButInitRefusesAFolderWithoutADeviceAndWritesNothing) {
  const fs::path empty = device_.path() / "empty";
  fs::create_directory(empty);
  const fs::path halfMade = device_.path() / "half";
  ASSERT_TRUE(ce::CreateDeviceRoot(halfMade));
  std::ofstream(halfMade / ce::kDeviceInitMark).flush();
  const struct {
    const char* label;
    fs::path root;
    std::vector<std::string> entries;
    std::string line;
  } cases[] = {
      {"an empty folder",
       empty,
       {},
       "there is no device in " + empty.string() + "; make one with: velora-device --device " + empty.string() +
           " init"},
      {"a half-made device",
       halfMade,
       {"fs", ce::kDeviceInitMark, "run"},
       "the device in " + halfMade.string() +
           " is unfinished, its init under way or cut short; once none runs, empty the folder and make one with: "
           "velora-device --device " +
           halfMade.string() + " init"},
  };
  for (const auto& c : cases) {
    for (const auto& words : EveryCommand()) {
      const ProcessResult result = RunProgram(DeviceToolCommand(c.root, words));
      EXPECT_EQ(result.exitCode, 1) << c.label << ": " << Joined(words);
      EXPECT_EQ(result.err, "velora-device: " + c.line + "\n") << c.label << ": " << Joined(words);
      EXPECT_EQ(result.out, "") << c.label << ": " << Joined(words);
      ASSERT_EQ(Entries(c.root), c.entries) << c.label << ": " << Joined(words) << " wrote there";
      if (!c.entries.empty()) {
        ASSERT_EQ(Entries(c.root / "run"), std::vector<std::string>{}) << Joined(words) << " wrote a run file";
      }
    }
  }
  const ProcessResult init = RunProgram(DeviceToolCommand(empty, {"init"}));
  ASSERT_EQ(init.exitCode, 0) << init.err;
  const ProcessResult list = RunProgram(DeviceToolCommand(empty, {"window", "list"}));
  EXPECT_EQ(list.exitCode, 0) << list.err;
}

// The line's command, pasted into sh, makes the device at the very root it
// names, whatever the root's name holds that sh would read otherwise.
TEST_F(MissingDeviceRootTest, TheLinesInitWorksPastedIntoAShell) {
  const std::string name = "my phone's $HOME `touch made` \\";
  const fs::path missingHolder = device_.path() / "missing";
  const fs::path emptyHolder = device_.path() / "empty";
  fs::create_directories(missingHolder);
  fs::create_directories(emptyHolder / name);
  const struct {
    const char* label;
    fs::path holder;
    std::string refusal;
  } cases[] = {{"a missing root", missingHolder, "there is no device root at "},
               {"an empty folder", emptyHolder, "there is no device in "}};
  const std::string bin = fs::path(ProgramPath("velora-device")).parent_path().string();
  for (const auto& c : cases) {
    const fs::path root = c.holder / name;
    const ProcessResult refused = RunProgram(DeviceToolCommand(root, {"window", "list"}));
    ASSERT_EQ(refused.exitCode, 1) << c.label;
    const std::string before = "velora-device: " + c.refusal + root.string() + "; make one with: ";
    ASSERT_TRUE(refused.err.starts_with(before) && refused.err.ends_with(" init\n")) << refused.err;
    const std::string pasted = refused.err.substr(before.size(), refused.err.size() - before.size() - 1);
    // Run from the holder, where an unquoted backquote would leave its file.
    const ProcessResult made =
        RunProgram({"/bin/sh", "-c", "cd \"$1\" && PATH=\"$0:$PATH\" && " + pasted, bin, c.holder.string()});
    EXPECT_EQ(made.exitCode, 0) << c.label << ": " << pasted << "\n" << made.err;
    EXPECT_EQ(Entries(c.holder), std::vector<std::string>{name}) << c.label << ": " << pasted;
    EXPECT_EQ(RunProgram(DeviceToolCommand(root, {"window", "list"})).exitCode, 0) << c.label << ": " << pasted;
  }
}

// Named as the programs use it: made absolute from the folder the command
// runs in.
TEST_F(MissingDeviceRootTest, ARelativeRootIsNamedInFull) {
  const fs::path folder = fs::canonical(device_.path());
  const ProcessResult result = RunProgram({"/bin/sh",
                                           "-c",
                                           "cd \"$1\" && shift && exec \"$@\"",
                                           "sh",
                                           folder.string(),
                                           ProgramPath("velora-device"),
                                           "--device",
                                           "typo",
                                           "window",
                                           "list"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err,
            "velora-device: there is no device root at " + (folder / "typo").string() +
                "; make one with: velora-device --device " + (folder / "typo").string() + " init\n");
  EXPECT_FALSE(fs::exists(folder / "typo"));
}

TEST_F(MissingDeviceRootTest, HelpNeedsNoRoot) {
  const ProcessResult help = RunProgram(DeviceToolCommand(device_.path() / "typo", {"help"}));
  EXPECT_EQ(help.exitCode, 0) << help.err;
  EXPECT_NE(help.out.find("init"), std::string::npos);
}

constexpr char kTooLong[] =
    "velora-device: the device root's path is 600 bytes long, over the 450 that its "
    "databases allow\n";

TEST(LongDeviceRootCommandTest, InitRefusesARootLongerThanItsDatabasesAllowAndMakesNothing) {
  const TempDeviceRoot holder(600 - std::string("/phone").size());
  const fs::path root = holder.path() / "phone";
  ASSERT_EQ(root.native().size(), 600u);
  const ProcessResult init = RunProgram(DeviceToolCommand(root, {"init"}));
  EXPECT_EQ(init.exitCode, 1);
  EXPECT_EQ(init.err, kTooLong);
  EXPECT_FALSE(fs::exists(root));

  // Given short, from the folder it lies in: measured in full, as made absolute.
  const ProcessResult relative = RunProgram({"/bin/sh",
                                             "-c",
                                             "cd \"$1\" && shift && exec \"$@\"",
                                             "sh",
                                             holder.path().string(),
                                             ProgramPath("velora-device"),
                                             "--device",
                                             "phone",
                                             "init"});
  EXPECT_EQ(relative.exitCode, 1);
  EXPECT_EQ(relative.err, kTooLong);
  EXPECT_FALSE(fs::exists(root));
}

TEST(LongDeviceRootCommandTest, EveryCommandRefusesARootLongerThanItsDatabasesAllow) {
  const TempDeviceRoot root(600);
  ASSERT_EQ(root.path().native().size(), 600u);
  for (const auto& words : EveryCommand()) {
    const ProcessResult result = RunProgram(DeviceToolCommand(root.path(), words));
    EXPECT_EQ(result.exitCode, 1) << Joined(words);
    EXPECT_EQ(result.err, kTooLong) << Joined(words);
    ASSERT_EQ(Entries(root.path()), (std::vector<std::string>{"fs", "run"}))
        << Joined(words) << " made a file";
    ASSERT_EQ(Entries(root.path() / "run"), std::vector<std::string>{}) << Joined(words) << " made a run file";
  }
}

bool IsDatabase(const fs::path& file) {
  static constexpr char kHeader[] = "SQLite format 3";
  char header[sizeof kHeader] = {};
  std::ifstream(file, std::ios::binary).read(header, sizeof header);
  return std::equal(header, header + sizeof header, kHeader);
}

// The sample device whole, at the longest root that holds it: the registry,
// the music volume and the forecast cache are used, the music volume, the
// longest of the databases, ends at SQLite's bound, and a root one byte
// longer is refused.
TEST(LongDeviceRootCommandTest, ARootJustAtTheLimitHoldsTheDevice) {
  const TempDeviceRoot holder(ce::kLongestDeviceRoot - std::string("/phone").size());
  const fs::path root = holder.path() / "phone";
  ASSERT_EQ(root.native().size(), ce::kLongestDeviceRoot);
  const ProcessResult init = RunProgram(DeviceToolCommand(root, {"init"}));
  ASSERT_EQ(init.exitCode, 0) << init.err;
  const ProcessResult set =
      RunProgram(DeviceToolCommand(root, {"reg", "set", "HKCU", "Software\\Zeq", "Probe", "dword", "7"}));
  EXPECT_EQ(set.exitCode, 0) << set.err;
  const ProcessResult get = RunProgram(DeviceToolCommand(root, {"reg", "get", "HKCU", "Software\\Zeq", "Probe"}));
  EXPECT_EQ(get.exitCode, 0) << get.err;
  EXPECT_EQ(get.out, "7\n");
  const ProcessResult playing = RunProgram(DeviceToolCommand(root, {"music", "nowplaying"}));
  EXPECT_EQ(playing.exitCode, 0) << playing.err;
  // The forecast cache, made on first use, answers that it has none.
  const ProcessResult forecast = RunProgram(DeviceToolCommand(root, {"forecast", "show", "1"}));
  EXPECT_EQ(forecast.err, "velora-device: no forecast for city 1\n");

  size_t longest = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && IsDatabase(entry.path())) longest = std::max(longest, entry.path().native().size());
  }
  EXPECT_EQ(longest, ce::kLongestDatabaseName);

  const fs::path over = holder.path() / "phone2";
  const ProcessResult refused = RunProgram(DeviceToolCommand(over, {"init"}));
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err,
            "velora-device: the device root's path is 451 bytes long, over the 450 that its databases "
            "allow\n");
}

}  // namespace
