/*
 * Drives four programs that may already be running: each function looks for the program's window
 * by the class and title in the companion table and, if one is found, tells it what to show by
 * WM_COPYDATA or a posted or sent message; if none is found, it starts the program instead. The
 * album and the video client get a fixed 260-unit buffer, and the stock program gets a message
 * chosen from a code table. No state is kept between calls.
 */
#include "application/shell_service/companion_windows.h"

#include <algorithm>
#include <array>

#include "application/shell_service/companion_programs.h"
#include "application/shell_service/shell_log.h"
#include "foundation/strings/bstring.h"
#include "platform/ce/kernel/process.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/windows/windows.h"

namespace Velora::Services {
namespace {

// The album's buffer and the video client's data: 260 units (520 bytes);
// the album's last unit is for the terminator.
constexpr size_t kCopyDataUnits = 260;
// Sent as the wParam of WM_COPYDATA to the album, which has ten seconds (kAlbumTimeout, in
// milliseconds) to answer before the send counts as failed.
constexpr WPARAM kAlbumPicture = 4026;
constexpr UINT kAlbumTimeout = 10000;

// After starting the browser, its window is looked for up to ten times, 300 ms apart, so
// OpenBrowserFavorites can block for about three seconds.
constexpr int kBrowserLooks = 10;
constexpr DWORD kBrowserWait = 300;
constexpr WPARAM kBrowserFavorites = 2000;

// Maps a page code to the message number posted to a running stock program; codes are compared
// ignoring case.
struct StockPage {
  const char16_t* code;
  UINT message;
};

constexpr std::array<StockPage, 9> kStockPages{{
    {u"CJZX", 1025},
    {u"ZXGG", 1026},
    {u"DGGL", 1027},
    {u"XTSZ", 1028},
    {u"ZXBZ", 1029},
    {u"ZXJY", 1030},
    {u"HG", 1031},
    {u"ZXG", 1032},
    {u"DTHQ", 1033},
}};

// Each video location has the word used as the command line when the client must be started, and
// the dwData sent in WM_COPYDATA when it is already running.
struct VideoList {
  ShellLocation location;
  const char16_t* word;
  ULONG_PTR dataId;
};

constexpr std::array<VideoList, 7> kVideoLists{{
    {ShellLocation_YouTubeChannel, u"channel", 1529},
    {ShellLocation_YouTubeBookmarks, u"bookmarks", 1527},
    {ShellLocation_YouTubeSearch, u"Search", 1525},
    {ShellLocation_YouTubeHistory, u"history", 1528},
    {ShellLocation_YouTubeMostViewed, u"mostviewed", 1530},
    {ShellLocation_YouTubeTopRated, u"toprated", 1531},
    {ShellLocation_YouTubeFeatured, u"featured", 1532},
}};
constexpr UINT kVideoTimeout = 2000;

HWND FindCompanion(const CompanionProgram& program) { return FindWindowW(program.windowClass, program.windowTitle); }

// Trailing, then leading, quotation marks and blanks go.
std::u16string Trimmed(std::u16string text) {
  // Only quotation marks and blanks at the two ends go: "\" a b.jpg \"" becomes "a b.jpg", and the
  // inner blank stays.
  constexpr std::u16string_view kTrimmed = u"\" ";
  const size_t last = text.find_last_not_of(kTrimmed);
  // A text made only of marks and blanks comes back empty.
  if (last == std::u16string::npos) return {};
  text.erase(last + 1);
  text.erase(0, text.find_first_not_of(kTrimmed));
  return text;
}

// Both views are copied into Velora::string so that its caselessEqual can be used; "cjzx"
// therefore selects the CJZX row.
bool SameCode(std::u16string_view code, std::u16string_view page) {
  return Velora::string(code.data(), static_cast<int32_t>(code.size()))
      .caselessEqual(Velora::string(page.data(), static_cast<int32_t>(page.size())));
}

}  // namespace

void OpenAlbum(const std::u16string& argument) {
  const CompanionProgram& album = CompanionFor(ShellLocation_Album);
  const HWND window = FindCompanion(album);
  // A new album gets the whole argument, untrimmed and uncut, as its command line.
  if (window == nullptr) {
    CreateProcessW(album.program, argument.c_str(), 0);
    WriteTimedShellLine(u"Create album, cmd: " + argument);
    return;
  }
  // Cutting to 259 units before trimming leaves the buffer's last unit zero; trimming can only
  // shorten the text further.
  const std::u16string picture = Trimmed(argument.substr(0, kCopyDataUnits - 1));
  std::array<char16_t, kCopyDataUnits> buffer{};
  std::ranges::copy(picture, buffer.begin());
  // The whole 520-byte buffer is sent, whatever the picture's length.
  COPYDATASTRUCT data{0, static_cast<DWORD>(sizeof buffer), buffer.data()};
  DWORD_PTR result = 0;
  if (SendMessageTimeoutW(
          window, WM_COPYDATA, kAlbumPicture, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, kAlbumTimeout, &result) !=
      0) {
    // The low bit of the handle is set, in the same form BringShellToFront uses for the main
    // window.
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(window) | 1));
    WriteTimedShellLine(u"Set album to foreground, cmd: " + picture);
  } else {
    WriteTimedShellLine(u"Failed send msg to album");
  }
}

void OpenBrowserFavorites() {
  HWND window = FindWindowW(u"IExplore", nullptr);
  if (window == nullptr) {
    // Only the looks made after this start require the title "Internet Explorer"; the first look
    // accepted any title.
    CreateProcessW(u"iexplore.exe", u"", CREATE_NEW_CONSOLE);
    for (int look = 0; look < kBrowserLooks && window == nullptr; ++look) {
      Sleep(kBrowserWait);
      window = FindWindowW(u"IExplore", u"Internet Explorer");
    }
  }
  // If the window has still not appeared after the last look, nothing is sent.
  if (window != nullptr) SendMessageW(window, WM_COMMAND, kBrowserFavorites, 0);
}

void OpenStockPage(const std::u16string& code) {
  const CompanionProgram& stock = CompanionFor(ShellLocation_KSTLStock);
  const HWND window = FindCompanion(stock);
  if (window == nullptr) {
    // The code is passed as the command line exactly as given, without quoting.
    CreateProcessW(stock.program, code.c_str(), CREATE_NEW_CONSOLE);
    return;
  }
  // The window is maximised even when the code matches no page; in that case nothing is posted.
  ShowWindow(window, SW_MAXIMIZE);
  const auto page = std::ranges::find_if(kStockPages, [&code](const StockPage& p) { return SameCode(code, p.code); });
  if (page != kStockPages.end()) PostMessageW(window, page->message, 0, 0);
}

void OpenVideoSite(ShellLocation location) {
  // The client's row is fixed at compile time through the first video location.
  constexpr const CompanionProgram& client = CompanionFor(ShellLocation_YouTubeChannel);
  const auto list = std::ranges::find(kVideoLists, location, &VideoList::location);
  // A location missing from the list neither starts nor messages the client.
  if (list == kVideoLists.end()) return;
  const HWND window = FindCompanion(client);
  if (window == nullptr) {
    CreateProcessW(client.program, list->word, CREATE_NEW_CONSOLE);
    return;
  }
  // The data is all zeros; the list is chosen only by dwData. The send's outcome is not checked,
  // and it waits at most two seconds.
  std::array<char16_t, kCopyDataUnits> zeros{};
  COPYDATASTRUCT data{list->dataId, static_cast<DWORD>(sizeof zeros), zeros.data()};
  DWORD_PTR result = 0;
  SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, kVideoTimeout, &result);
}

}  // namespace Velora::Services
