// "pellam_svc" in the running shell: a main movie packed by velora-movie
// listens on RunPush and asks the photo library, and writes what it heard
// into the permanent store, read back with velora-device.
#include <signal.h>

#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/application/program/program_fixture.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProcessResult;

constexpr char kManifest[] = R"({
  "name": "Velora",
  "main": "main.lua",
  "docks": ["BackgroundDock", "GizmoDock", "ModalDock"],
  "locales": {"en-us": {}}
})";

// The listener reads the value it was told of; "PellamReady" says that it
// listens.
constexpr char kMainScript[] = R"(
nuvex.RequestFrames(1)
require "pellam_svc"
local app = Application_Instance()
status = PellamStatus()
status.RunPush.OnValueChanged:Connect(function()
  app.Store:SetStringValue(Lifetime_Permanent, "PellamRunPushHeard", tostring(status.RunPush:GetValue()))
end)
app.Store:SetStringValue(Lifetime_Permanent, "PellamPhotoStatus", tostring(PellamPhotos_GetStatus("\\My Documents\\a.jpg")))
app.Store:SetStringValue(Lifetime_Permanent, "PellamReady", "yes")
)";

class PellamProgramTest : public velora::testing::ProgramTest {
 protected:
  // The device tool must exit with 0, or the test stops with its error output.
  void Run(std::vector<std::string> words) {
    const ProcessResult result = Device(std::move(words));
    ASSERT_EQ(result.exitCode, 0) << result.err;
  }

  // The store's value once it is `wanted`; what it was after the test deadline otherwise.
  std::string StoreValue(const std::string& name, const std::string& wanted) {
    const std::string line = wanted + "\n";
    // The printed value carries a trailing newline, so the compare adds one to `wanted`.
    const std::string value = PermanentValueWhen(name, [&line](const std::string& printed) { return printed == line; });
    // When it matches, `wanted` comes back without the newline. Otherwise the last printed value
    // comes back, so a failure shows what the store held.
    return value == line ? wanted : value;
  }
};

TEST_F(PellamProgramTest, AMovieHearsAnotherProgramChangeRunPushAndReadsThePhotoLibrary) {
  PackMainMovie(kManifest, kMainScript);
  // The photo status is in place before the library is added and before the shell starts, so the
  // movie's first query gets 4.
  Run({"reg", "set", "HKLM", "Software\\Velora\\Device\\Companions\\PhotoUpload", "Status", "dword", "4"});
  Run({"companion", "add", "photo-upload"});
  ChildProcess shell(Velora());
  // The script writes PellamReady last, after connecting its listener. Waiting for it means the
  // listener exists before RunPush changes.
  ASSERT_EQ(StoreValue("PellamReady", "yes"), "yes") << shell.ErrorOutput();
  EXPECT_EQ(StoreValue("PellamPhotoStatus", "4"), "4");
  // The library was asked once, for the path the script passed.
  EXPECT_EQ(JournalCount("companion photo \\My Documents\\a.jpg"), 1);
  // RunPush is changed by another process under HKCU; the movie's listener then stores the new
  // value.
  Run({"reg", "set", "HKCU", "Software\\Zeq\\Velora\\Pellam", "RunPush", "dword", "5"});
  EXPECT_EQ(StoreValue("PellamRunPushHeard", "5"), "5") << shell.ErrorOutput();
  shell.Kill(SIGTERM);
  // The shell is asked to stop with SIGTERM and must end with exit code 0.
  EXPECT_EQ(shell.Wait().exitCode, 0) << shell.ErrorOutput();
}

TEST_F(PellamProgramTest, TheDeviceToolPutsEachFakeLibraryOnTheDeviceAndTakesItAway) {
  const struct {
    std::vector<std::string> words;
    std::string list;
  } steps[] = {
      {{}, "downloads\tabsent\nphoto-upload\tabsent\n"},
      {{"add", "downloads"}, "downloads\tpresent\nphoto-upload\tabsent\n"},
      {{"add", "photo-upload"}, "downloads\tpresent\nphoto-upload\tpresent\n"},
      {{"add", "photo-upload"}, "downloads\tpresent\nphoto-upload\tpresent\n"},
      {{"remove", "downloads"}, "downloads\tabsent\nphoto-upload\tpresent\n"},
      {{"remove", "downloads"}, "downloads\tabsent\nphoto-upload\tpresent\n"},
  };
  for (const auto& [words, list] : steps) {
    if (!words.empty()) {
      std::vector<std::string> command{"companion"};
      command.insert(command.end(), words.begin(), words.end());
      Run(command);
    }
    // The lines of this edition's libraries; other editions list theirs too.
    std::istringstream listed(Device({"companion", "list"}).out);
    std::string pellam;
    for (std::string line; std::getline(listed, line);) {
      if (line.starts_with("downloads\t") || line.starts_with("photo-upload\t")) pellam += line + "\n";
    }
    // Every non-empty step has two words, so words[1] is always there.
    EXPECT_EQ(pellam, list) << (words.empty() ? "" : words[0] + " " + words[1]);
  }
  // Photo-upload is still present after the last step, and its library file lies in the device's
  // Windows folder.
  EXPECT_TRUE(std::filesystem::is_regular_file(device_.path() / "fs" / "Windows" / "nbPellamPhotoAPI.DLL"));
  const std::vector<std::vector<std::string>> misuse = {
      {"companion"}, {"companion", "add"}, {"companion", "add", "no-such-library"}, {"companion", "list", "x"}};
  // Each misuse exits with 2.
  for (const auto& words : misuse) EXPECT_EQ(Device(words).exitCode, 2) << words.size();
}

}  // namespace
