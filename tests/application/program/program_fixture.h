// The velora program started as separate processes on a temporary device
// root that holds the sample phone's file system.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "application/window/window_messages.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/kernel/object_names.h"
#include "platform/ce/windows/windows.h"
#include "platform/nuvex/scene_publisher.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"
#include "tests/support/test_deadline.h"

namespace velora::testing {

// The published scene once `wanted` holds for it; nullopt after the test
// deadline (a loaded machine can take seconds over what a quiet one does at
// once).
inline std::optional<std::string> SceneWhen(const std::function<bool(const std::string&)>& wanted) {
  const auto deadline = std::chrono::steady_clock::now() + TestDeadline();
  while (std::chrono::steady_clock::now() < deadline) {
    if (const auto scene = nuvex::ReadPublishedScene(); scene && wanted(*scene)) return scene;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

inline std::optional<std::string> SceneShowing(const std::string& text) {
  return SceneWhen([&text](const std::string& scene) { return scene.find(text) != std::string::npos; });
}

// The first instance logs its own command line once its window is up.
inline constexpr char kStarted[] = "veloramain - Command line:  --home \n";

// The file a start keeps open once it has joined the name "Velora", just
// before a second start looks for the running shell.
inline std::filesystem::path JoinedNameFile() {
  return ce::RunDirectory() / "mutexes" / (ce::EscapedObjectName(u"Velora") + ".owner");
}

class ProgramTest : public DeviceTest {
 protected:
  explicit ProgramTest(size_t rootLength = 0) : DeviceTest(rootLength) {
    std::filesystem::copy(std::filesystem::path(VELORA_BIN_DIR) / ".." / "sample" / "device" / "fs",
                          device_.path() / "fs",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }

  std::vector<std::string> Velora(std::vector<std::string> words = {}) {
    words.insert(words.begin(), {ProgramPath("velora"), "--device", device_.path().string()});
    return words;
  }

  // The host path of a file of the phone's program folder.
  std::filesystem::path ProgramFile(const std::string& name) const {
    return device_.path() / "fs" / "Program Files" / "Velora" / name;
  }

  // A running first instance, its window found from here.
  HWND StartFirst(ChildProcess& process) {
    EXPECT_TRUE(process.WaitForErrorOutput(kStarted)) << process.ErrorOutput();
    return FindWindowW(Velora::WindowMessages::kClassName, nullptr);
  }

  // velora-device on the test's device root.
  ProcessResult Device(std::vector<std::string> words) {
    words.insert(words.begin(), {ProgramPath("velora-device"), "--device", device_.path().string()});
    return RunProgram(words);
  }

  // Packs a main movie of one script over the sample's.
  void PackMainMovie(const std::string& manifest, const std::string& mainScript) {
    const auto source = device_.path() / "main_movie";
    std::filesystem::create_directories(source);
    std::ofstream(source / "manifest.json") << manifest;
    std::ofstream(source / "main.lua") << mainScript;
    const ProcessResult packed =
        RunProgram({ProgramPath("velora-movie"), "pack", source.string(), ProgramFile("Velora.nuvex").string()});
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
  }

  // What `velora-device reg get` prints of the permanent store's value
  // `name` once `done` holds for it (empty while it cannot be read); what it
  // printed last after the test deadline.
  std::string PermanentValueWhen(const std::string& name, const std::function<bool(const std::string&)>& done) {
    const auto deadline = std::chrono::steady_clock::now() + TestDeadline();
    std::string printed;
    while (std::chrono::steady_clock::now() < deadline) {
      const ProcessResult value = Device({"reg", "get", "HKCU", "Software\\Zeq\\Velora", name});
      printed = value.exitCode == 0 ? value.out : "";
      if (done(printed)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return printed;
  }

  // How often the launch journal holds the line.
  static int JournalCount(const std::string& line) {
    const auto lines = ce::ReadJournalLines().value_or(std::vector<std::string>{});
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }

  // Until the journal holds the line `count` times; false after the test deadline.
  static bool AwaitJournal(const std::string& line, int count = 1) {
    const auto deadline = std::chrono::steady_clock::now() + TestDeadline();
    while (JournalCount(line) < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  static bool Pings(HWND window, UINT timeout) {
    DWORD_PTR answer = 0;
    const UINT ping = RegisterWindowMessageW(u"WMVeloraAppPing");
    return SendMessageTimeoutW(window, ping, 0, 77, SMTO_NORMAL, timeout, &answer) != 0 &&
           static_cast<LPARAM>(answer) == (77 ^ Velora::WindowMessages::kPingConstant);
  }
};

}  // namespace velora::testing
