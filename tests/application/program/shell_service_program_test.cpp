// The sample phone's home page leaving the shell, with the shell, the device
// tool and the album's window in processes of their own: 'K' the clock,
// 'E' a new e-mail, 'A' the album, 'P' a picked picture in the album and
// 'T' a counted tab tap.
#include <signal.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/application/program/program_fixture.h"
#include "tests/support/test_deadline.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProcessResult;

// The picture the 'A' key hands to the album; it appears both in the journal lines and in the
// shell's log.
constexpr char kSample[] = "\\My Documents\\My Pictures\\sample.jpg";

class ShellServiceProgramTest : public velora::testing::ProgramTest {
 protected:
  // The shell is killed only if StartOnHome created it, so a test that fails before starting one
  // leaves nothing to stop.
  void TearDown() override {
    if (albumOpen_) Device({"window", "close", "ZeqAlbum"});
    if (shell_) {
      shell_->Kill(SIGTERM);
      EXPECT_EQ(shell_->Wait().exitCode, 0);
    }
  }

  // Keys are sent only after the shell logs that the home page has loaded.
  void StartOnHome() {
    shell_ = std::make_unique<ChildProcess>(Velora());
    ASSERT_TRUE(shell_->WaitForErrorOutput("Navigate in complete: Velora://home.page")) << shell_->ErrorOutput();
  }

  // The code is sent as its decimal number, so 'K' goes to the device tool as "75".
  void Key(int code) { ASSERT_EQ(Device({"send", "key", std::to_string(code)}).exitCode, 0); }

  void AddStore(const std::string& name) { ASSERT_EQ(Device({"mail", "store", "add", name}).exitCode, 0); }

  // The flag is set only once the device tool has opened the window, so TearDown closes only a
  // window that exists.
  void OpenAlbum() {
    ASSERT_EQ(Device({"window", "open", "ZeqAlbum"}).exitCode, 0);
    albumOpen_ = true;
  }

  std::unique_ptr<ChildProcess> shell_;
  bool albumOpen_ = false;
};

TEST_F(ShellServiceProgramTest, KOpensTheClockByName) {
  StartOnHome();
  Key('K');
  EXPECT_TRUE(AwaitJournal("launch ctlpnl.exe cplmain.cpl,16,0"));
  // Each launch here is expected to close the running apps exactly once.
  EXPECT_EQ(JournalCount("close apps 2097152"), 1);
}

// The label names the instance, the stores are added before the shell starts, and the launch is
// the journal line expected for the 'E' key.
struct MailCase {
  const char* label;
  std::vector<std::string> stores;
  std::string launch;
};

class NewMailProgramTest : public ShellServiceProgramTest, public ::testing::WithParamInterface<MailCase> {};

TEST_P(NewMailProgramTest, EComposesOnTheAccountsThereAre) {
  for (const std::string& store : GetParam().stores) AddStore(store);
  StartOnHome();
  Key('E');
  EXPECT_TRUE(AwaitJournal(GetParam().launch)) << shell_->ErrorOutput();
  EXPECT_EQ(JournalCount("close apps 2097152"), 1);
}

// With one store, "Work", the shell composes on that account: `-service "Work" -to ""`. Two
// stores, or only the SMS store, give a plain launch.
INSTANTIATE_TEST_SUITE_P(
    Stores, NewMailProgramTest,
    ::testing::Values(MailCase{"OneStore", {"Work"}, "launch tmail.exe -service \"Work\" -to \"\""},
                      MailCase{"TwoStores", {"Work", "Home"}, "launch tmail.exe"},
                      MailCase{"OnlySms", {"SMS"}, "launch tmail.exe"}),
    [](const ::testing::TestParamInfo<MailCase>& info) { return std::string(info.param.label); });

TEST_F(ShellServiceProgramTest, ARunningAlbumIsHandedThePictureAndComesForward) {
  StartOnHome();
  OpenAlbum();
  // This is the length of the log before the key, so the waits and searches below see only output
  // that follows 'A'.
  const size_t from = shell_->ErrorOutput().size();
  Key('A');
  EXPECT_TRUE(AwaitJournal(std::string("window ZeqAlbum copydata 4026 0 ") + kSample));
  EXPECT_TRUE(shell_->WaitForErrorOutput(
      std::string("] Set album to foreground, cmd: ") + kSample, velora::testing::TestDeadline(), from))
      << shell_->ErrorOutput();
  EXPECT_NE(shell_->ErrorOutput().find("Shell - [Velora][Shell][", from), std::string::npos);
  // An album that is already running is handed the picture instead of being started again.
  EXPECT_EQ(JournalCount(std::string("launch \\Windows\\ZeqAlbum.exe ") + kSample), 0);
}

TEST_F(ShellServiceProgramTest, WithoutTheAlbumItsProgramStarts) {
  StartOnHome();
  Key('A');
  EXPECT_TRUE(AwaitJournal(std::string("launch \\Windows\\ZeqAlbum.exe ") + kSample));
}

TEST_F(ShellServiceProgramTest, POpensThePickedPictureInTheAlbum) {
  const std::string picked = "\\My Documents\\My Pictures\\holiday.jpg";
  // The picture is written into the device's files and queued as the picker's next answer.
  std::ofstream(device_.path() / "fs" / "My Documents" / "My Pictures" / "holiday.jpg") << "picture";
  ASSERT_EQ(Device({"picker", "next", picked}).exitCode, 0);
  StartOnHome();
  Key('P');
  EXPECT_TRUE(AwaitJournal("launch \\Windows\\ZeqAlbum.exe " + picked)) << shell_->ErrorOutput();
  EXPECT_EQ(JournalCount("picture picker 0x01000002 \\My Documents\\My Pictures"), 1);
}

TEST_F(ShellServiceProgramTest, TTwiceCountsTwoTabTaps) {
  StartOnHome();
  Key('T');
  Key('T');
  // The log line for the second tap is awaited first, so the registry read below sees both taps.
  ASSERT_TRUE(shell_->WaitForErrorOutput("[LogUserBehavior.TapTab] 2")) << shell_->ErrorOutput();
  const ProcessResult count = Device({"reg", "get", "HKLM", "Software\\Zeq\\Velora\\BehaviorLog", "TapTab"});
  EXPECT_EQ(count.exitCode, 0) << count.err;
  EXPECT_EQ(count.out, "2\n");
}

}  // namespace
