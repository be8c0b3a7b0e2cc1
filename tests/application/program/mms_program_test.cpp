// The sample's MMS inbox page with the shell and velora-device (as the
// outside MMS client) as separate processes: the list of the client's
// messages, a reply to the selected one, and a reload after the client
// deletes one.
#include <signal.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/application/program/program_fixture.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::SceneWhen;

class MmsProgramTest : public velora::testing::ProgramTest {
 protected:
  void Tool(const std::vector<std::string>& words) {
    const auto result = Device(words);
    ASSERT_EQ(result.exitCode, 0) << result.err;
  }
};

bool ShowsRows(const std::string& scene, int rows) {
  return scene.find("item " + std::to_string(rows - 1) + " Pages/MmsRow\n") != std::string::npos &&
         scene.find("item " + std::to_string(rows) + " Pages/MmsRow\n") == std::string::npos;
}

TEST_F(MmsProgramTest, ThePageListsTheInboxRepliesToTheSelectedAndReloadsAfterADeletion) {
  Tool({"reg", "set", "HKLM", "Software\\Velora\\Device\\Programs", "MMSC.exe", "sz", "\\Windows\\MMSC.exe"});
  Tool({"mms", "add", "older", "--from", "+4930111", "--time", "2026-05-01T10:00", "first"});
  // A reply's address reaches the client as one word, quotes and all.
  Tool({"mms", "add", "newer", "--from", "+49 30 \"5\" -x", "--name", "Bob", "--time", "2026-05-02T10:00", "second"});
  ChildProcess shell(Velora({"--switchtopage", "Velora://mms.page"}));
  ASSERT_TRUE(shell.WaitForErrorOutput("mms 2: newer older\n")) << shell.ErrorOutput();
  ASSERT_TRUE(SceneWhen([](const std::string& scene) {
    return scene.find("list first=0 rows=8 selected=0\n") != std::string::npos && ShowsRows(scene, 2);
  })) << shell.ErrorOutput();

  Tool({"send", "key", "13"});
  EXPECT_TRUE(AwaitJournal("exec \\Windows\\MMSC.exe\t1\t+49 30 \"5\" -x")) << shell.ErrorOutput();

  Tool({"mms", "delete", "newer"});
  ASSERT_TRUE(shell.WaitForErrorOutput("mms 1: older\n")) << shell.ErrorOutput();
  ASSERT_TRUE(SceneWhen([](const std::string& scene) { return ShowsRows(scene, 1); })) << shell.ErrorOutput();
  const auto flag = Device({"reg", "get", "HKLM", "Software\\BTBApps\\MMSC", "DeleteMessage"});
  EXPECT_EQ(flag.out, "0\n") << "the reload clears the client's flag";

  Tool({"send", "key", "13"});
  EXPECT_TRUE(AwaitJournal("exec \\Windows\\MMSC.exe\t1\t+4930111")) << shell.ErrorOutput();
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

}  // namespace
