// velora-device send home|key|tap|flick|close|message|copydata against stand-in
// shells (test-shell-peer), each in its own process on the test's device root.
#include <signal.h>

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "application/window/window_messages.h"
#include "platform/ce/errors.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/windows/display.h"
#include "platform/ce/windows/windows.h"
#include "platform/shell/input_panel.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"
#include "tests/support/process_status.h"
#include "tests/support/read_only_view.h"
#include "tests/support/test_deadline.h"
#include "tools/velora-device/commands.h"
#include "tools/velora-device/home_key.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;

// What a peer prints once a WM_CLOSE of 0, 0 ends it.
const std::string kClosedByTest = "16 0 0\n2 0 0\n";

// Joins the lines with a newline after each one, so an empty list gives an empty string, which is
// what Received returns for a peer that was sent nothing.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// A pen message's line for a point with both coordinates non-negative.
std::string Pen(UINT message, WPARAM wParam, int x, int y) {
  // The lParam puts y in the high 16 bits and x in the low 16 bits, so x 240 and y 268 give 268 *
  // 65536 + 240 = 17563888. A negative coordinate would borrow from the other half, which is why
  // the negative tap cases are written out as 32-bit patterns, such as 4294901759 for -1, -2.
  return std::to_string(message) + " " + std::to_string(wParam) + " " + std::to_string(y * 65536 + x);
}

// Every test gets its own device root as device_. The peers and velora-device are all pointed at
// that root, so windows and registrations from one test never reach another.
class SendShellTest : public velora::testing::DeviceTest {
 protected:
  // This waits for "ready\n" so the peer's window can be found before any send. The check is an
  // EXPECT rather than an ASSERT because the method returns a value, so a peer that never got
  // ready is still returned and the test goes on. With loop false, the peer keeps its window but
  // never takes a message.
  std::unique_ptr<ChildProcess> StartPeer(const std::string& className = "Velora", bool loop = true) {
    std::vector<std::string> argv = {ProgramPath("test-shell-peer"), device_.path().string(), "--class", className};
    if (!loop) argv.push_back("--no-loop");
    auto peer = std::make_unique<ChildProcess>(argv);
    EXPECT_TRUE(peer->WaitForOutput("ready\n")) << className;
    return peer;
  }

  // The words are the subcommand and its arguments; the tool path, the --device root and "send"
  // are put in front of them.
  ProcessResult Run(std::vector<std::string> words) {
    words.insert(words.begin(), {ProgramPath("velora-device"), "--device", device_.path().string(), "send"});
    return RunProgram(words);
  }

  // Everything the peer printed after "ready", up to and without the close
  // the test posts it to end it.
  static std::string Received(ChildProcess& peer, const char16_t* className = u"Velora") {
    // The peer is closed with WM_CLOSE 0, 0. It prints that as "16 0 0" and then prints WM_DESTROY
    // as "2 0 0", which together are kClosedByTest. A close from the tool itself carries a
    // different pair, so the two can be told apart.
    const HWND window = FindWindowW(className, nullptr);
    EXPECT_NE(window, nullptr);
    // Not checked: the peer may end before it has confirmed the post.
    PostMessageW(window, WM_CLOSE, 0, 0);
    const auto result = peer.Wait();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::string out = result.out;
    // The output must start with the 6 characters of "ready\n" and end with the closing lines. If
    // it does not, the whole raw output is returned, so the caller's comparison fails and shows
    // all of it.
    if (out.rfind("ready\n", 0) != 0 || out.size() < 6 + kClosedByTest.size() ||
        out.compare(out.size() - kClosedByTest.size(), kClosedByTest.size(), kClosedByTest) != 0) {
      ADD_FAILURE() << "unexpected output: " << out;
      return out;
    }
    // Strips the "ready\n" prefix and the closing suffix, so an output of "ready\n" + "26 224 0\n"
    // + kClosedByTest gives "26 224 0\n".
    return out.substr(6, out.size() - 6 - kClosedByTest.size());
  }
};

// The words come after "send". The lines are what the peer must print for them, in order, joined
// by Lines.
struct InputCase {
  std::vector<std::string> words;
  std::vector<std::string> lines;
};

class SendInputTest : public SendShellTest, public ::testing::WithParamInterface<InputCase> {};

// On success the tool prints nothing on either stream. The peer's lines must match exactly, so an
// extra, missing or reordered message fails the test.
TEST_P(SendInputTest, PostsExactlyThisSequence) {
  auto peer = StartPeer();
  const auto result = Run(GetParam().words);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(Received(*peer), Lines(GetParam().lines));
}

// WM_KEYDOWN 256, WM_KEYUP 257, WM_CHAR 258; WM_MOUSEMOVE 512,
// WM_LBUTTONDOWN 513, WM_LBUTTONUP 514; MK_LBUTTON 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendInputTest,
    ::testing::Values(InputCase{{"rotate", "90"}, {"26 12290 0"}}, InputCase{{"sip", "on"}, {"26 224 0"}},
                      InputCase{{"key", "65"}, {"256 65 1", "258 65 1", "257 65 3221225473"}},
                      InputCase{{"key", "13"}, {"256 13 1", "258 13 1", "257 13 3221225473"}},
                      InputCase{{"key", "8"}, {"256 8 1", "257 8 3221225473"}},
                      InputCase{{"key", "254"}, {"256 254 1", "257 254 3221225473"}},
                      InputCase{{"tap", "10", "20"}, {"513 1 1310730", "514 0 1310730"}},
                      InputCase{{"tap", "-1", "-2"}, {"513 1 4294901759", "514 0 4294901759"}},
                      InputCase{{"tap", "32767", "-32768"}, {"513 1 2147516415", "514 0 2147516415"}},
                      InputCase{{"flick", "up"},
                                {Pen(513, 1, 240, 268),
                                 Pen(512, 1, 240, 228),
                                 Pen(512, 1, 240, 188),
                                 Pen(512, 1, 240, 148),
                                 Pen(512, 1, 240, 108),
                                 Pen(512, 1, 240, 68),
                                 Pen(514, 0, 240, 68)}},
                      InputCase{{"flick", "down"},
                                {Pen(513, 1, 240, 268),
                                 Pen(512, 1, 240, 308),
                                 Pen(512, 1, 240, 348),
                                 Pen(512, 1, 240, 388),
                                 Pen(512, 1, 240, 428),
                                 Pen(512, 1, 240, 468),
                                 Pen(514, 0, 240, 468)}},
                      InputCase{{"flick", "left"},
                                {Pen(513, 1, 240, 268),
                                 Pen(512, 1, 200, 268),
                                 Pen(512, 1, 160, 268),
                                 Pen(512, 1, 120, 268),
                                 Pen(512, 1, 80, 268),
                                 Pen(512, 1, 40, 268),
                                 Pen(514, 0, 40, 268)}},
                      InputCase{{"flick", "right"},
                                {Pen(513, 1, 240, 268),
                                 Pen(512, 1, 280, 268),
                                 Pen(512, 1, 320, 268),
                                 Pen(512, 1, 360, 268),
                                 Pen(512, 1, 400, 268),
                                 Pen(512, 1, 440, 268),
                                 Pen(514, 0, 440, 268)}}),
    [](const ::testing::TestParamInfo<InputCase>& info) {
      // Each word becomes alphanumerics with '_' in place of anything else, and each word is
      // followed by '_'. The case index is appended so names stay unique: {"tap", "-1", "-2"} at
      // index 7 gives "tap__1__2_7".
      std::string name;
      for (const auto& word : info.param.words) {
        for (const char c : word) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        name += '_';
      }
      return name + std::to_string(info.index);
    });

// Each code is paired with whether a WM_CHAR should come between the key down and the key up. The
// true codes are the edges of Enter, space, '0'-'9' and 'A'-'Z'. The false codes sit just outside
// those ranges, plus lowercase 'a' and 'z', which do not type.
TEST_F(SendShellTest, OnlyEnterSpaceDigitsAndCapitalsTypeACharacter) {
  const std::vector<std::pair<int, bool>> keys = {{13, true},
                                                  {32, true},
                                                  {48, true},
                                                  {57, true},
                                                  {65, true},
                                                  {90, true},
                                                  {12, false},
                                                  {31, false},
                                                  {47, false},
                                                  {58, false},
                                                  {64, false},
                                                  {91, false},
                                                  {97, false},
                                                  {122, false}};
  auto peer = StartPeer();
  std::vector<std::string> expected;
  for (const auto& [code, types] : keys) {
    // This is an ASSERT because a send that failed would leave the expected list out of step with
    // what the single peer received. Each Run ends before the next starts, so the peer sees the
    // keys in list order.
    ASSERT_EQ(Run({"key", std::to_string(code)}).exitCode, 0) << code;
    const std::string key = std::to_string(code);
    expected.push_back("256 " + key + " 1");
    if (types) expected.push_back("258 " + key + " 1");
    // The key-up lParam is 3221225473 (0xC0000001): a repeat count of 1 with the previous-state
    // and transition bits set, while the key down and the character carry 1.
    expected.push_back("257 " + key + " 3221225473");
  }
  EXPECT_EQ(Received(*peer), Lines(expected));
}

// No peer runs here, and each command must still succeed. The cases depend on the state the
// earlier ones left, so their order matters: "sip on" expects the 270 set by the first case, and
// "rotate 0" expects the SIP still on.
TEST_F(SendShellTest, RotateAndSipChangeTheDeviceBeforeTheyTellTheWindows) {
  struct Case {
    std::vector<std::string> words;
    DWORD orientation;
    DWORD sip;
  };
  for (const Case& c : {Case{{"rotate", "270"}, DMDO_270, SIPF_OFF},
                        Case{{"sip", "on"}, DMDO_270, SIPF_ON},
                        Case{{"rotate", "0"}, DMDO_0, SIPF_ON},
                        Case{{"sip", "off"}, DMDO_0, SIPF_OFF}}) {
    const auto result = Run(c.words);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // With CDS_TEST and only DM_DISPLAYORIENTATION in dmFields, the call fills in the current
    // orientation rather than changing it. dmSize must be set for the call to accept the
    // structure.
    DEVMODEW mode{};
    mode.dmSize = kDevModeSize;
    mode.dmFields = DM_DISPLAYORIENTATION;
    ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_TEST, nullptr), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(mode.dmDisplayOrientation, c.orientation) << c.words[0] << " " << c.words[1];
    // cbSize must be set before SPI_GETSIPINFO fills in the structure; only fdwFlags is compared.
    SIPINFO sip{};
    sip.cbSize = kSipInfoSize;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETSIPINFO, 0, &sip, 0));
    EXPECT_EQ(sip.fdwFlags, c.sip) << c.words[0] << " " << c.words[1];
  }
}

// The tool closes the shell itself, so the peer ends without Received. The fixed pair it sends
// shows up in the first line. The static_asserts tie the printed numbers to the shared constants,
// so changing those constants breaks the build here rather than the test.
TEST_F(SendShellTest, CloseCarriesThePairThatTheShellHonours) {
  auto peer = StartPeer();
  const auto result = Run({"close"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const auto ended = peer->Wait();
  EXPECT_EQ(ended.exitCode, 0);
  EXPECT_EQ(ended.out, "ready\n16 1447382095 1380009304\n2 0 0\n");
  static_assert(Velora::WindowMessages::kClosePairWParam == 1447382095);
  static_assert(Velora::WindowMessages::kClosePairLParam == 1380009304);
}

TEST_F(SendShellTest, MessageAndCopyDataPrintTheShellsAnswer) {
  auto peer = StartPeer();
  // The test registers the name before the tool runs, so the tool's lookup of the same name must
  // give this same number. The lowercase case below shows that the lookup ignores case.
  const UINT ping = RegisterWindowMessageW(u"WMVeloraAppPing");
  ASSERT_NE(ping, 0u);
  struct Sent {
    std::vector<std::string> words;
    std::string answer;
    std::string line;
  };
  // The peer answers lParam - wParam, and a WM_COPYDATA with its byte count.
  const std::vector<Sent> sent = {
      {{"message", "0x8001", "5", "-12"}, "-17\n", "32769 5 -12"},
      {{"message", "1933", "0X2", "0x10"}, "14\n", "1933 2 16"},
      {{"message", "WMVeloraAppPing", "7", "100"}, "93\n", std::to_string(ping) + " 7 100"},
      {{"message", "wmveloraappping", "0", "0"}, "0\n", std::to_string(ping) + " 0 0"},
      {{"message", "1026", "0", "0xFFFFFFFFFFFFFFFF"}, "-1\n", "1026 0 -1"},
      {{"message", "0", "18446744073709551615", "9223372036854775807"},
       "-9223372036854775808\n",
       "0 18446744073709551615 9223372036854775807"},
      {{"copydata", "1", "--switchtopage Velora://Page two"},
       "64\n",
       "74 0 data 1 64 --switchtopage Velora://Page two"},
      {{"copydata", "0xFFFFFFFFFFFFFFFF", "h\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
       "10\n",
       "74 0 data 18446744073709551615 10 h\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {{"copydata", "0", ""}, "0\n", "74 0 data 0 0 "},
  };
  // Each answer is lParam - wParam as a signed number: 100 - 7 = 93, 16 - 2 = 14, and
  // 9223372036854775807 - (-1) wraps to -9223372036854775808. Numbers may be decimal or 0x/0X hex.
  // For copydata, the answer is the UTF-16 byte count: 32 characters of text give 64. Empty text
  // gives 0 and a line ending in a space.
  std::vector<std::string> lines;
  for (const auto& message : sent) {
    const auto result = Run(message.words);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, message.answer) << message.words[1];
    EXPECT_EQ(result.err, "");
    lines.push_back(message.line);
  }
  // All the messages went to one peer in order, so its output must be the lines in the same order.
  EXPECT_EQ(Received(*peer), Lines(lines));
}

// On a read-only device root a message registered before is found, without
// writing, and sent; one nobody registered cannot be, and the command fails
// at once saying why rather than send message 0.
TEST_F(SendShellTest, OnAReadOnlyRootARegisteredMessageIsSentAndANewOneFailsWithTheReason) {
  // The message is registered before the view is mounted, so its registration is already on the
  // root the view exposes.
  auto peer = StartPeer();
  const UINT ping = RegisterWindowMessageW(u"WMVeloraAppPing");
  ASSERT_NE(ping, 0u);
  const velora::testing::ReadOnlyView view(device_.path());
  if (!view.mounted()) {
    // The peer is closed before the skip so that it still exits with the expected output.
    Received(*peer);
    GTEST_SKIP() << "a read-only bind mount needs root";
  }
  // This is the same command line as Run, but on the read-only view's path rather than
  // device_.path(), and always with "send message".
  const auto onView = [&view](const std::vector<std::string>& words) {
    std::vector<std::string> argv = {ProgramPath("velora-device"), "--device", view.path().string(), "send", "message"};
    argv.insert(argv.end(), words.begin(), words.end());
    return RunProgram(argv);
  };
  const ProcessResult sent = onView({"WMVeloraAppPing", "7", "100"});
  EXPECT_EQ(sent.exitCode, 0) << sent.err;
  EXPECT_EQ(sent.out, "93\n");
  const ProcessResult unregistered = onView({"NeverRegistered", "0", "0"});
  EXPECT_EQ(unregistered.exitCode, 1);
  // After the debug line that names the file that could not be written.
  const std::string why =
      "velora-device: cannot register the message NeverRegistered: the device root is on a read-only file system "
      "(error " +
      std::to_string(ERROR_WRITE_PROTECT) + ")\n";
  // ends_with rather than equality, because a debug line naming the unwritable file comes first.
  EXPECT_TRUE(unregistered.err.ends_with(why)) << unregistered.err;
  // Only the registered message reached the shell; the failed one sent nothing.
  EXPECT_EQ(Received(*peer), std::to_string(ping) + " 7 100\n");
}

// Its lParam would be taken for an address, of the tool's or of the shell's.
TEST_F(SendShellTest, AMessageCannotBeCopyDataWithANumberForItsData) {
  // Both 74 and 0x4A name WM_COPYDATA. Each must fail with exit code 2 before anything is sent,
  // and stderr must start with the reason followed by the usage text; rfind at 0 is a starts-with
  // check.
  auto peer = StartPeer();
  for (const auto& words :
       std::vector<std::vector<std::string>>{{"message", "74", "0", "12345"}, {"message", "0x4A", "7", "0"}}) {
    const auto result = Run(words);
    EXPECT_EQ(result.exitCode, 2) << words[1] << ": " << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("velora-device: message 74 (WM_COPYDATA) carries data, not a number: use send "
                               "copydata WORD TEXT\nusage: ",
                               0),
              0u)
        << result.err;
  }
  // Empty: the rejection happens before any post.
  EXPECT_EQ(Received(*peer), "");
}

TEST_F(SendShellTest, AShellThatDoesNotAnswerTimesOut) {
  // This peer never takes a message, so Received is not called at the end: the peer would never
  // act on the WM_CLOSE it posts.
  auto peer = StartPeer("Velora", false);
  const auto result = Run({"message", "1026", "0", "0"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  // The tool waits 5000 ms and then exits with 1, printing nothing on stdout.
  EXPECT_EQ(result.err, "velora-device: the shell did not answer within 5000 ms\n");
}

TEST_F(SendShellTest, WithoutAShellEachCommandFailsWithOneLine) {
  // A window of another class is not the shell.
  auto other = StartPeer("Dialer");
  for (const auto& words : std::vector<std::vector<std::string>>{{"key", "65"},
                                                                 {"tap", "1", "2"},
                                                                 {"flick", "up"},
                                                                 {"close"},
                                                                 {"message", "1026", "0", "0"},
                                                                 {"copydata", "1", "--home"}}) {
    // Each command, including close and copydata, must fail the same way: exit code 1, no stdout
    // and exactly one stderr line.
    const auto result = Run(words);
    EXPECT_EQ(result.exitCode, 1) << words[0];
    EXPECT_EQ(result.out, "") << words[0];
    EXPECT_EQ(result.err, "velora-device: no shell is running\n") << words[0];
  }
  // The Dialer window received nothing from any of the commands.
  EXPECT_EQ(Received(*other, u"Dialer"), "");
}

TEST_F(SendShellTest, HomePostsEachRunningRegisteredWindowItsMessage) {
  // Each registration is a value under this key: its name is a window class and its data the
  // message to post. 0xC123 is 49443, as the Dialer line shows.
  const auto* key = velora::device::kHomeKeyRegistrations;
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, key, u"Velora", Velora::WindowMessages::kHomeKey), S_OK);
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, key, u"Dialer", 0xC123), S_OK);
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, key, u"NotRunning", 0xC124), S_OK);
  // 49445 as a REG_SZ is not a registration, so the Texty peer must get nothing. NotRunning has no
  // window; it is skipped, and the press does not fail because of it.
  ASSERT_EQ(RegistrySetString(HKEY_CURRENT_USER, key, u"Texty", u"49445"), S_OK);
  auto shell = StartPeer();
  auto dialer = StartPeer("Dialer");
  auto texty = StartPeer("Texty");

  const auto result = Run({"home"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // Each running, DWORD-registered window gets its own message with wParam and lParam 0; the
  // Velora line carries the value of kHomeKey.
  EXPECT_EQ(Received(*shell), "102037 0 0\n");
  EXPECT_EQ(Received(*dialer, u"Dialer"), "49443 0 0\n");
  EXPECT_EQ(Received(*texty, u"Texty"), "") << "only a REG_DWORD registers";
}

TEST_F(SendShellTest, HomeWithNoRegisteredWindowRunningFails) {
  auto shell = StartPeer();
  // The Velora peer is running but has no registration here, so the press finds no registered
  // program running.
  const auto unregistered = Run({"home"});
  EXPECT_EQ(unregistered.exitCode, 1);
  EXPECT_EQ(unregistered.err, "velora-device: no program registered for the Home key is running\n");

  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, velora::device::kHomeKeyRegistrations, u"Dialer", 0xC123), S_OK);
  // A registration whose window is not running gives the same error as having no registration at
  // all.
  const auto notRunning = Run({"home"});
  EXPECT_EQ(notRunning.exitCode, 1);
  EXPECT_EQ(notRunning.err, "velora-device: no program registered for the Home key is running\n");
  // An unregistered shell is not posted to, even though its class is the shell's.
  EXPECT_EQ(Received(*shell), "");
}

// A registered program stopped (a debugger, Ctrl-Z) is running but takes no
// post: the press names it apart from one that is not running, and still
// reaches the others.
TEST_F(SendShellTest, HomeNamesARegisteredProgramThatIsStoppedAndStillReachesTheOthers) {
  const auto* key = velora::device::kHomeKeyRegistrations;
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, key, u"Dialer", 0xC123), S_OK);
  auto dialer = StartPeer("Dialer");
  // The poll waits until the process is really stopped, so the runs below see a stopped program
  // rather than racing the signal.
  dialer->Kill(SIGSTOP);
  ASSERT_TRUE(velora::testing::PollUntil([&] { return velora::testing::IsStopped(dialer->pid()); }));
  const std::string stopped =
      "velora-device: the program registered for the Home key (Dialer) is running but did not answer in time\n";

  // With the stopped program the only one registered, the press fails with exit code 1 and names
  // that program.
  const auto alone = Run({"home"});
  EXPECT_EQ(alone.exitCode, 1);
  EXPECT_EQ(alone.err, stopped);

  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, key, u"Velora", Velora::WindowMessages::kHomeKey), S_OK);
  auto shell = StartPeer();
  // With a running shell also registered, the press succeeds with exit code 0, still names the
  // stopped program on stderr, and reaches the shell.
  const auto beside = Run({"home"});
  EXPECT_EQ(beside.exitCode, 0);
  EXPECT_EQ(beside.err, stopped);
  EXPECT_EQ(Received(*shell), "102037 0 0\n");

  // SIGCONT lets the peer take the WM_CLOSE that Received posts, so it can exit.
  dialer->Kill(SIGCONT);
  // What the stopped peer takes of the posts once it goes on is not looked at.
  Received(*dialer, u"Dialer");
}

// A press short of descriptors may fail to read the registrations or to look
// for a registered window: it says which it could not read, and never takes
// a read that failed for a program that is not running. The presses that
// could read everything reach the shell.
TEST_F(SendShellTest, HomeShortOfDescriptorsSaysWhatItCouldNotReadAndReachesTheShellWhenItCould) {
  ASSERT_EQ(RegistrySetDWORD(
                HKEY_CURRENT_USER, velora::device::kHomeKeyRegistrations, u"Velora", Velora::WindowMessages::kHomeKey),
            S_OK);
  auto shell = StartPeer();
  std::string reached;
  // Each run is capped at 4 to 9 descriptors. A run that succeeds must print nothing and adds one
  // expected line for the shell. A run that fails must exit with 1 and an error that starts
  // "velora-device: cannot" and carries an error number. Only limit 4 has its exact message
  // checked, and which limits succeed is left open.
  for (int limit = 4; limit <= 9; ++limit) {
    const ProcessResult result = RunProgram(velora::testing::WithDescriptorLimit(
        limit, {ProgramPath("velora-device"), "--device", device_.path().string(), "send", "home"}));
    if (result.exitCode == 0) {
      EXPECT_EQ(result.err, "") << limit;
      reached += "102037 0 0\n";
      continue;
    }
    EXPECT_EQ(result.exitCode, 1) << limit << ": " << result.err;
    EXPECT_EQ(result.err.rfind("velora-device: cannot ", 0), 0u) << limit << ": " << result.err;
    EXPECT_NE(result.err.find(" (error "), std::string::npos) << limit << ": " << result.err;
    if (limit == 4) {
      EXPECT_EQ(result.err,
                "velora-device: cannot read the programs registered for the Home key: out of descriptors (error 4)\n");
    }
  }
  // The shell must have received exactly one message per successful run, and none from the runs
  // that failed.
  EXPECT_EQ(Received(*shell), reached);
}

// name becomes the test name. valueName is the value added during the read; it is longer than the
// one existing name "Velora" in one case, and has 64-byte data in the other.
struct GrownRegistration {
  const char* name;
  const char16_t* valueName;
  // A REG_DWORD registers; a longer value of another type is read past.
  bool registers;
};

// The read is called in this process, so no peer or tool process is needed.
class HomeRegistrationsTest : public velora::testing::DeviceTest,
                              public ::testing::WithParamInterface<GrownRegistration> {};

// A registration longer than any the key was sized for, added between
// sizing the key and reading it, is read once the key is sized again.
TEST_P(HomeRegistrationsTest, AValueLongerThanTheSizesThatCameMeanwhileIsReadAgain) {
  const auto* key = velora::device::kHomeKeyRegistrations;
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, key, u"Velora", Velora::WindowMessages::kHomeKey), S_OK);
  const std::u16string added = GetParam().valueName;
  const std::vector<uint8_t> longData(64, 7);
  int sizings = 0;
  std::vector<std::pair<std::u16string, UINT>> found;
  // The callback runs at each sizing of the key. The counter makes it add the value only at the
  // first sizing, so the read that follows finds a value that does not fit, and the next sizing
  // covers it.
  const LONG read = velora::device::ReadHomeKeyRegistrations(&found, [&] {
    if (sizings++ != 0) return;
    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, 0, &opened), ERROR_SUCCESS);
    const DWORD message = 0xC123;
    if (GetParam().registers) {
      // A 4-byte REG_DWORD under a longer name is a registration and must be found.
      ASSERT_EQ(RegSetValueExW(opened, added.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&message), 4),
                ERROR_SUCCESS);
    } else {
      // This is 64 bytes of REG_BINARY, longer than the 4-byte DWORD the key was sized for. It
      // must be read past and not registered.
      ASSERT_EQ(RegSetValueExW(opened, added.c_str(), 0, REG_BINARY, longData.data(), 64), ERROR_SUCCESS);
    }
    RegCloseKey(opened);
  });
  EXPECT_EQ(read, ERROR_SUCCESS);
  std::vector<std::pair<std::u16string, UINT>> expected;
  // The comparison includes order: the added registration comes before Velora in what the read
  // returns.
  if (GetParam().registers) expected.emplace_back(added, 0xC123u);
  expected.emplace_back(u"Velora", Velora::WindowMessages::kHomeKey);
  EXPECT_EQ(found, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HomeRegistrationsTest,
                         ::testing::Values(GrownRegistration{"LongerName", u"ALongerClassNameAddedMeanwhile", true},
                                           GrownRegistration{"LongerData", u"Binary", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A writer that adds a longer registration at every sizing cannot hold the
// read for ever: it fails with what the last read found, and nothing read.
TEST_F(SendShellTest, HomeRegistrationsThatOutgrowEverySizingFailTheReadWithItsError) {
  const auto* key = velora::device::kHomeKeyRegistrations;
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, key, u"Velora", Velora::WindowMessages::kHomeKey), S_OK);
  // Each one a unit longer than the longest the key was sized for.
  std::u16string name = u"Velora";
  std::vector<std::pair<std::u16string, UINT>> found;
  // Each sizing adds a name one character longer than any before it (VeloraA, VeloraAA, ...), so
  // no sizing is ever enough. The read gives up with ERROR_MORE_DATA and leaves found empty.
  const LONG read = velora::device::ReadHomeKeyRegistrations(&found, [&] {
    name += u"A";
    ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, key, name.c_str(), 0xC123), S_OK);
  });
  EXPECT_EQ(read, ERROR_MORE_DATA);
  EXPECT_TRUE(found.empty());
}

}  // namespace
