// velora-device run by a script whose standard output cannot take what a
// command prints: closed (`>&-`) or a full device. As with the standard
// tools, the command fails with one line and a status a script can test,
// instead of ending well with its output lost.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ce/files/run_file.h"
#include "platform/ce/windows/windows.h"
#include "platform/shell/softkey_labels.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;

class UnwritableOutputTest : public velora::testing::DeviceTest {
 protected:
  void TearDown() override {
    if (FindWindowW(u"Notes", nullptr) != nullptr) Run({"window", "close", "Notes"});
    if (const HWND shell = FindWindowW(u"Velora", nullptr)) PostMessageW(shell, WM_CLOSE, 0, 0);
    if (peer_) peer_->Wait();
  }

  std::vector<std::string> Command(const std::vector<std::string>& words) {
    std::vector<std::string> command = {ProgramPath("velora-device"), "--device", device_.path().string()};
    command.insert(command.end(), words.begin(), words.end());
    return command;
  }
  ProcessResult Run(const std::vector<std::string>& words) { return RunProgram(Command(words)); }

  // A stand-in shell that answers messages.
  void StartShell() {
    peer_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{ProgramPath("test-shell-peer"), device_.path().string(), "--class", "Velora"});
    ASSERT_TRUE(peer_->WaitForOutput("ready\n"));
  }

  std::unique_ptr<ChildProcess> peer_;
};

TEST_F(UnwritableOutputTest, ACommandThatPrintsFailsWithOneLineWhenItsOutputCannotBeWritten) {
  // Something for each command to print: a window (and its journal lines),
  // a registry value, a shell, its soft keys and its scene.
  ASSERT_EQ(Run({"window", "open", "Notes"}).exitCode, 0);
  ASSERT_EQ(Run({"reg", "set", "HKCU", "Software\\Kept", "Value", "dword", "7"}).exitCode, 0);
  ASSERT_NO_FATAL_FAILURE(StartShell());
  ASSERT_TRUE(shell::PublishSoftkeyLabels({u"Menu", u"Back"}));
  ASSERT_TRUE(ce::PublishRunFile("scene", "Home\n"));
  const std::vector<std::vector<std::string>> commands = {
      {"window", "list"},
      {"send", "message", "1026", "1", "3"},
      {"reg", "list", "HKCU", "Software\\Kept"},
      {"status"},
      {"journal"},
      {"scene"},
      {"softkeys"},
  };
  struct Output {
    const char* redirection;
    const char* said;
  };
  const std::vector<Output> outputs = {
      {">&-", "velora-device: cannot write the output: Bad file descriptor\n"},
      {">/dev/full", "velora-device: cannot write the output: No space left on device\n"},
  };
  const std::string listed = Run({"window", "list"}).out;
  for (const auto& words : commands) {
    const ProcessResult printed = Run(words);
    ASSERT_EQ(printed.exitCode, 0) << words[0] << ": " << printed.err;
    ASSERT_NE(printed.out, "") << words[0];
    for (const Output& output : outputs) {
      std::vector<std::string> script = {"/bin/bash", "-c", std::string("\"$@\" ") + output.redirection, "bash"};
      const std::vector<std::string> command = Command(words);
      script.insert(script.end(), command.begin(), command.end());
      const ProcessResult result = RunProgram(script);
      EXPECT_EQ(result.exitCode, 1) << words[0] << " " << output.redirection;
      EXPECT_EQ(result.err, output.said) << words[0] << " " << output.redirection;
    }
  }
  // Nothing was written into a file the commands opened in place of their
  // output: the device's windows are as they were.
  EXPECT_EQ(Run({"window", "list"}).out, listed);
}

// Nothing to print is nothing lost, as with the standard tools.
TEST_F(UnwritableOutputTest, ACommandThatPrintsNothingEndsWellWithItsOutputClosed) {
  const ProcessResult result = RunProgram({"/bin/bash",
                                           "-c",
                                           "\"$@\" >&-",
                                           "bash",
                                           ProgramPath("velora-device"),
                                           "--device",
                                           device_.path().string(),
                                           "reg",
                                           "set",
                                           "HKCU",
                                           "Software\\Kept",
                                           "Value",
                                           "dword",
                                           "7"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
}

}  // namespace
