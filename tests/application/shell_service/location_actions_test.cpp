// What each location starts, by number, against the launch journal and the
// windows of the programs it talks to.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "application/shell_service/shell.h"
#include "platform/ce/time/clock.h"
#include "tests/application/shell_service/shell_service_fixture.h"

namespace {

using Velora::Services::Shell;
using velora::testing::CompanionWindow;
using Lines = std::vector<std::string>;

// Every NavigateTo call here journals this line first, even for location 0 and for the
// out-of-range locations 45 and -1.
constexpr char kMemory[] = "close apps 2097152";

// A window to create before navigating, and the messages it must have received, each written as
// text.
struct WindowCase {
  std::u16string className;
  std::u16string title;
  Lines gets;
};

struct ActionCase {
  const char* label;
  int32_t location;
  std::u16string argument;
  // Empty when the location starts nothing, or when it only sends a message to a running window.
  Lines journal;  // after the memory request
  std::vector<WindowCase> windows = {};
};

class LocationActionTest : public velora::testing::ShellServiceTest,
                           public ::testing::WithParamInterface<ActionCase> {};

TEST_P(LocationActionTest, StartsWhatTheLocationNames) {
  // The windows are created before NavigateTo so the shell can find them. They are held until the
  // checks run and close at the end of the test.
  std::vector<std::unique_ptr<CompanionWindow>> windows;
  for (const WindowCase& window : GetParam().windows) {
    windows.push_back(std::make_unique<CompanionWindow>(window.className, window.title));
  }
  Shell::NavigateTo(GetParam().location, Velora::string(GetParam().argument.c_str()));
  Lines expected{kMemory};
  expected.insert(expected.end(), GetParam().journal.begin(), GetParam().journal.end());
  EXPECT_EQ(Journal(), expected);
  // Each window is checked against the WindowCase at the same index.
  for (size_t i = 0; i < windows.size(); ++i) {
    EXPECT_EQ(windows[i]->Messages(), GetParam().windows[i].gets) << ce::Utf16ToUtf8(GetParam().windows[i].className);
  }
}

// The picture path contains a blank, which must still reach the album program unquoted.
const char16_t* const kPicture = u"\\My Documents\\My Pictures\\a b.jpg";

// Location 25 is tested on its own below. When the album is running, the blanks and quotation
// marks around its argument are gone from the copydata message. The stock window is recognised by
// class "Dialog" and title "ZeqStock": "zxgg" and "hg" each give their own message, "XX" gives
// none, and a different title makes the program start with the code as given.
INSTANTIATE_TEST_SUITE_P(
    Locations, LocationActionTest,
    ::testing::Values(
        ActionCase{"Custom", 0, u"x", {}}, ActionCase{"Clock", 1, u"", {"launch ctlpnl.exe cplmain.cpl,16,0"}},
        ActionCase{"Alarm", 2, u"", {"launch ctlpnl.exe cplmain.cpl,16,1"}},
        ActionCase{"CalendarDefaultView", 3, u"x", {"launch calendar.exe"}},
        ActionCase{"CalendarAgendaView", 4, u"", {"launch calendar.exe -va"}},
        ActionCase{"CalendarDayView", 5, u"", {"launch calendar.exe -vd"}},
        ActionCase{"CalendarWeekView", 6, u"", {"launch calendar.exe -vw"}},
        ActionCase{"CalendarMonthView", 7, u"", {"launch calendar.exe -vm"}},
        ActionCase{"CalendarYearView", 8, u"", {"launch calendar.exe -vy"}},
        ActionCase{"VoiceMail", 9, u"", {}, {{u"MSCprog", u"", {"273 32767 0"}}}},
        ActionCase{"Email", 10, u"Work", {"launch tmail.exe -service \"Work\""}},
        ActionCase{"EmailCreateMessage", 11, u"Work", {"launch tmail.exe -service \"Work\" -to \"\""}},
        ActionCase{"EmailAddAccount", 12, u"", {"launch tmail.exe -launchnewaccountwizard"}},
        ActionCase{"EmailNewMessageWithoutAccounts", 13, u"", {"launch tmail.exe"}},
        ActionCase{"EmailReadMessage", 14, u"x", {}},
        ActionCase{"Messaging", 15, u"x", {"launch tmail.exe -service \"SMS\""}},
        ActionCase{"MessagingComposeSMS", 16, u"", {"launch tmail.exe -service \"SMS\" -to \"\""}},
        ActionCase{"MessagingComposeMMSUnregistered", 17, u"", {}}, ActionCase{"MessagingReadMessage", 18, u"x", {}},
        ActionCase{"MissedCallLog", 19, u"", {"screen call log 0"}},
        ActionCase{"WiFi", 20, u"x", {"launch \\Windows\\ZeqWlan.exe"}},
        ActionCase{"Dialer", 21, u"x", {"launch cprog.exe"}},
        ActionCase{"PhoneSettings", 22, u"", {"launch ctlpnl.exe cplmain.cpl,20"}},
        ActionCase{"Bluetooth", 23, u"", {"launch ctlpnl.exe cplmain.cpl,23"}},
        ActionCase{"Sound", 24, u"", {"launch ctlpnl.exe cplmain.cpl,9"}},
        ActionCase{"NewContact", 26, u"x", {"screen new contact"}},
        ActionCase{"ContactList", 27, u"", {"launch poutlook.exe contacts"}},
        // The address goes over as the caller wrote it: blanks, quotes,
        // escapes and a leading dash included.
        ActionCase{"Opera",
                   28,
                   u"-x http://example.org/a b?q=\"x\"&r=%22",
                   {"launch OperaL.exe -x http://example.org/a b?q=\"x\"&r=%22"}},
        ActionCase{"OperaWithoutAnAddress", 28, u"", {"launch OperaL.exe"}},
        ActionCase{"AlbumNotRunning",
                   29,
                   kPicture,
                   {std::string("launch \\Windows\\ZeqAlbum.exe ") + "\\My Documents\\My Pictures\\a b.jpg"}},
        ActionCase{"AlbumRunning",
                   29,
                   u" \"\\My Documents\\My Pictures\\a b.jpg\" ",
                   {},
                   {{u"ZeqAlbum", u"", {"copydata 4026 0 520 \\My Documents\\My Pictures\\a b.jpg"}}}},
        ActionCase{"Camera", 30, u"-still", {"launch \\Windows\\ZeqCamera.exe -still"}},
        ActionCase{"SIMManager", 31, u"-pin", {"launch \\Windows\\ZeqSimManager.exe -pin"}},
        ActionCase{"Ferolund", 32, u"-eq", {"launch \\Windows\\ZeqAudio.exe -eq"}},
        ActionCase{"MuteExe", 33, u"-on", {"launch \\Windows\\ZeqMute.exe -on"}},
        ActionCase{"GroupSending", 34, u"x", {"launch \\Windows\\ZeqGroupSms.exe"}},
        ActionCase{"IEHome", 35, u"x", {"launch iexplore.exe about:home"}},
        ActionCase{"IEFavoritesRunning", 36, u"", {}, {{u"IExplore", u"Other", {"273 2000 0"}}}},
        ActionCase{"StockNotRunning", 37, u"zxgg", {"launch \\Windows\\ZeqStock.exe zxgg"}},
        ActionCase{"StockRunningCodeInLowerCase", 37, u"zxgg", {}, {{u"Dialog", u"ZeqStock", {"1026 0 0"}}}},
        ActionCase{"StockRunningShortCode", 37, u"hg", {}, {{u"Dialog", u"ZeqStock", {"1031 0 0"}}}},
        ActionCase{"StockRunningUnknownCode", 37, u"XX", {}, {{u"Dialog", u"ZeqStock", {}}}},
        ActionCase{
            "StockTitleMustMatch", 37, u"HG", {"launch \\Windows\\ZeqStock.exe HG"}, {{u"Dialog", u"Other", {}}}},
        ActionCase{"YouTubeChannelNotRunning", 38, u"x", {"launch \\Windows\\ZeqVideo.exe channel"}},
        ActionCase{"YouTubeSearchNotRunning", 40, u"x", {"launch \\Windows\\ZeqVideo.exe Search"}},
        ActionCase{"YouTubeChannel", 38, u"", {}, {{u"ZeqVideo", u"YouTube", {"copydata 0 1529 520 "}}}},
        ActionCase{"YouTubeBookmarks", 39, u"", {}, {{u"ZeqVideo", u"YouTube", {"copydata 0 1527 520 "}}}},
        ActionCase{"YouTubeSearch", 40, u"", {}, {{u"ZeqVideo", u"YouTube", {"copydata 0 1525 520 "}}}},
        ActionCase{"YouTubeHistory", 41, u"", {}, {{u"ZeqVideo", u"YouTube", {"copydata 0 1528 520 "}}}},
        ActionCase{"YouTubeMostViewed", 42, u"", {}, {{u"ZeqVideo", u"YouTube", {"copydata 0 1530 520 "}}}},
        ActionCase{"YouTubeTopRated", 43, u"", {}, {{u"ZeqVideo", u"YouTube", {"copydata 0 1531 520 "}}}},
        ActionCase{"YouTubeFeatured", 44, u"", {}, {{u"ZeqVideo", u"YouTube", {"copydata 0 1532 520 "}}}},
        ActionCase{"BeyondTheTable", 45, u"x", {}}, ActionCase{"Negative", -1, u"x", {}}),
    [](const ::testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.label); });

using LocationWindowTest = velora::testing::ShellServiceTest;

// Location 25 sends one message to the task bar and one to the foreground window, and launches
// nothing.
TEST_F(LocationWindowTest, SettingsAsksTheTaskBarAndThenTheForegroundWindow) {
  CompanionWindow taskBar(u"HHTaskBar", u"");
  CompanionWindow front(u"Notes", u"");
  // Set explicitly so the second message has a known target.
  SetForegroundWindow(front.Handle());
  Shell::NavigateTo(25, Velora::string());
  EXPECT_EQ(taskBar.Messages(), Lines{"1146 0 0"});
  EXPECT_EQ(front.Messages(), Lines{"1125 1 0"});
  EXPECT_EQ(Journal(), Lines{kMemory});
}

TEST_F(LocationWindowTest, TheRunningAlbumComesForwardAndTheChannelSaysSo) {
  CompanionWindow album(u"ZeqAlbum", u"");
  Shell::NavigateTo(29, Velora::string(u"\\p.jpg"));
  // The album window that was already running is brought forward instead of a second album being
  // started.
  EXPECT_EQ(GetForegroundWindow(), album.Handle());
  EXPECT_EQ(ShellLines(),
            (Lines{"[Velora][Shell][T] Shellout Type: Album commandLine: \\p.jpg",
                   "[Velora][Shell][T] Set album to foreground, cmd: \\p.jpg"}));
}

TEST_F(LocationWindowTest, TheAlbumKeeps259UnitsOfAPathBeforeTrimming) {
  CompanionWindow album(u"ZeqAlbum", u"");
  // The 260th unit is a blank that trimming would have taken; cut first, the
  // path keeps 259 units and ends in 'b'.
  const std::u16string path = std::u16string(258, u'a') + u"b c";
  Shell::NavigateTo(29, Velora::string(path.c_str()));
  // The message carries 259 units, 258 'a' then 'b', and nothing of " c".
  EXPECT_EQ(album.Messages(), Lines{"copydata 4026 0 520 " + std::string(258, 'a') + "b"});
}

TEST_F(LocationWindowTest, WithoutTheAlbumItsProgramStartsAndTheChannelSaysSo) {
  Shell::NavigateTo(29, Velora::string(u"\\p.jpg"));
  // With no album window, the last shell line reports that the album is being created.
  EXPECT_EQ(ShellLines().back(), "[Velora][Shell][T] Create album, cmd: \\p.jpg");
}

// With no browser window ever appearing, location 36 starts the browser and then waits ten times
// 300 ms on the fake clock: 1000 + 3000 = 4000.
TEST_F(LocationWindowTest, TheBrowserIsWaitedForTenTimes300Milliseconds) {
  ce::FakeClock clock(1000);
  Shell::NavigateTo(36, Velora::string());
  EXPECT_EQ(GetTickCount(), 1000u + 10 * 300);
  EXPECT_EQ(Journal(), (Lines{kMemory, "launch iexplore.exe"}));
}

// Where the fake clock's listener puts the browser's window; null outside
// the test that wants one (a listener stays for the whole process).
std::unique_ptr<CompanionWindow>* g_browser = nullptr;

TEST_F(LocationWindowTest, TheBrowserThatComesUpWhileWaitedForIsAskedForItsFavourites) {
  ce::FakeClock clock(0);
  std::unique_ptr<CompanionWindow> browser;
  g_browser = &browser;
  // The browser's window appears during the third wait.
  ce::OnFakeClockAdvanced([] {
    // Ticks go 300, 600, 900, so the window appears at the end of the third wait. The null check
    // creates it only once, even if the clock moves on.
    if (g_browser != nullptr && !*g_browser && GetTickCount() == 900) {
      *g_browser = std::make_unique<CompanionWindow>(u"IExplore", u"Internet Explorer");
    }
  });
  Shell::NavigateTo(36, Velora::string());
  // Reset before any ASSERT can return early; otherwise the listener would keep pointing at the
  // destroyed local.
  g_browser = nullptr;
  ASSERT_NE(browser, nullptr);
  // Waiting stops at 900, as soon as the window is found; the seven remaining waits are skipped.
  EXPECT_EQ(GetTickCount(), 900u);
  EXPECT_EQ(browser->Messages(), Lines{"273 2000 0"});
}

}  // namespace
