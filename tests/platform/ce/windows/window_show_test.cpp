// Show state, painting and the foreground window within one process.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/last_error.h"
#include "platform/ce/windows/internal/window_numbers.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"

namespace {

// Posted in the paint test to show that a message already in the queue is taken before WM_PAINT,
// which is only made when nothing else waits.
constexpr UINT kPing = WM_USER + 2;

// One call a procedure saw; the defaulted equality compares all three fields, so whole vectors of
// Seen can be checked with a single EXPECT_EQ.
struct Seen {
  HWND window;
  UINT message;
  WPARAM wParam;

  bool operator==(const Seen&) const = default;
};
// Lets gtest print a Seen in a failure message; message and wParam go out in hex, and std::dec
// afterwards stops later output on the same stream from staying in hex.
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  return out << "{" << seen.window << " " << std::hex << seen.message << " " << seen.wParam << std::dec << "}";
}

// What the procedures saw of activation and painting, in order.
std::vector<Seen> g_seen;

// Records only activation and painting, so the expected vectors list just those, and then hands
// every message to DefWindowProcW, which the DefWindowProc test shows validating the window on
// WM_PAINT.
LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ACTIVATE || message == WM_PAINT) g_seen.push_back({window, message, wParam});
  return DefWindowProcW(window, message, wParam, lParam);
}

// Paints nothing and never validates.
LRESULT IgnoringProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Returning without BeginPaint leaves the window invalid, so GetMessageW keeps producing
  // WM_PAINT; the paint test needs this to receive it twice in a row.
  if (message == WM_PAINT) return 0;
  return DefWindowProcW(window, message, wParam, lParam);
}

// Expected records for WM_ACTIVATE: the state goes in the low word and the minimised flag in the
// high word, so Deactivated(w, 1) has wParam 0x10000 and Activated(w) has 1.
Seen Activated(HWND window) { return {window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0)}; }
Seen Deactivated(HWND window, WORD minimised) { return {window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, minimised)}; }

// Registers both classes before each test and remembers every window made through Make, so
// TearDown can destroy those still alive before the classes are unregistered.
class WindowShowTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override {
    // g_seen is global and outlives each test, so it is emptied before anything is recorded.
    g_seen.clear();
    const std::pair<LPCWSTR, WNDPROC> classes[] = {{u"ShowTest", RecordingProc}, {u"IgnoringTest", IgnoringProc}};
    for (const auto& [name, procedure] : classes) {
      WNDCLASSW windowClass{};
      windowClass.lpfnWndProc = procedure;
      windowClass.lpszClassName = name;
      ASSERT_NE(RegisterClassW(&windowClass), 0);
    }
  }
  void TearDown() override {
    // Some tests destroy their own windows, so only handles that still name a window are destroyed
    // here.
    for (const HWND window : made_) {
      if (IsWindow(window)) DestroyWindow(window);
    }
    UnregisterClassW(u"ShowTest", nullptr);
    UnregisterClassW(u"IgnoringTest", nullptr);
  }
  HWND Make(DWORD style, LPCWSTR className = u"ShowTest") {
    // The 480 by 536 size is what the paint test expects BeginPaint's rcPaint to cover.
    const HWND window = CreateWindowExW(0, className, u"", style, 0, 0, 480, 536, nullptr, nullptr, nullptr, nullptr);
    made_.push_back(window);
    return window;
  }
  // Takes what is queued without dispatching it; null when nothing is.
  static std::optional<MSG> Peek(HWND window = nullptr, UINT first = 0, UINT last = 0) {
    MSG message;
    // PM_REMOVE takes the message off the queue without dispatching it, so no procedure sees it
    // and g_seen is unchanged.
    if (!PeekMessageW(&message, window, first, last, PM_REMOVE)) return std::nullopt;
    return message;
  }

  std::vector<HWND> made_;
};

TEST(WindowWordsTest, WordsSplitAndJoinLikeThePhones) {
  static_assert(MAKEWPARAM(WA_INACTIVE, 1) == 0x10000u);
  EXPECT_EQ(LOWORD(static_cast<WPARAM>(0x12345678)), 0x5678);
  EXPECT_EQ(HIWORD(static_cast<WPARAM>(0x12345678)), 0x1234);
  // A negative LPARAM keeps only its low 16 bits: -2 gives 0xFFFE.
  const LPARAM negative = -2;  // a coordinate left of the screen
  EXPECT_EQ(LOWORD(negative), 0xFFFE);
  // Joining 0xFFFE and 0x8000 must give the positive value 0x8000FFFE, so the high word's top bit
  // is not spread into the upper half of a wider LPARAM.
  EXPECT_EQ(MAKELPARAM(0xFFFE, 0x8000), LPARAM{0x8000FFFE}) << "32 bits, not sign-extended";
}

TEST_F(WindowShowTest, MinimisingTheForegroundWindowDeactivatesItAndRestoringDoesNot) {
  const HWND window = Make(WS_VISIBLE);
  ASSERT_TRUE(SetForegroundWindow(window));
  EXPECT_EQ(GetForegroundWindow(), window);
  // The window is already the foreground, so this second call succeeds but sends no second
  // WM_ACTIVATE, as the expected list below shows.
  ASSERT_TRUE(SetForegroundWindow(window));

  // Minimising the foreground window clears the foreground and deactivates it with the minimised
  // flag 1 in the high word.
  EXPECT_TRUE(ShowWindow(window, SW_MINIMIZE));
  EXPECT_TRUE(IsIconic(window));
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  // ShowWindow answers whether the window was visible before; a minimised window counts as
  // visible, so this is TRUE.
  EXPECT_TRUE(ShowWindow(window, SW_MINIMIZE)) << "a minimised window is visible";
  EXPECT_TRUE(ShowWindow(window, SW_RESTORE));
  EXPECT_FALSE(IsIconic(window));
  EXPECT_EQ(GetForegroundWindow(), nullptr) << "showing does not activate";

  // Only two records: restoring made neither a fresh activation nor a paint that reached the
  // record.
  const std::vector<Seen> expected = {Activated(window), Deactivated(window, 1)};
  EXPECT_EQ(g_seen, expected) << "the second SetForegroundWindow delivered nothing";
}

TEST_F(WindowShowTest, SetForegroundRestoresAMinimisedWindowAndIgnoresTheOwnedWindowsBit) {
  const HWND window = Make(WS_VISIBLE);
  ShowWindow(window, SW_MINIMIZE);
  // Setting bit 0 of the handle still names the same window; the call also restores it from
  // minimised and activates it, giving exactly one WM_ACTIVATE.
  ASSERT_TRUE(SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(window) | 1)));
  EXPECT_FALSE(IsIconic(window));
  EXPECT_EQ(GetForegroundWindow(), window);
  EXPECT_EQ(g_seen, std::vector<Seen>{Activated(window)});
}

TEST_F(WindowShowTest, TheForegroundMovesBetweenWindowsAndThePreviousOneLosesIt) {
  const HWND first = Make(WS_VISIBLE);
  const HWND second = Make(WS_VISIBLE);
  ASSERT_TRUE(SetForegroundWindow(first));
  ASSERT_TRUE(SetForegroundWindow(second));
  EXPECT_EQ(GetForegroundWindow(), second);
  ShowWindow(first, SW_MINIMIZE);
  EXPECT_EQ(GetForegroundWindow(), second) << "only the foreground window's own minimising clears it";
  // Moving the foreground deactivates the first window with flag 0, since it was not minimised,
  // before activating the second.
  const std::vector<Seen> expected = {Activated(first), Deactivated(first, 0), Activated(second)};
  EXPECT_EQ(g_seen, expected);
}

TEST_F(WindowShowTest, ShowAnswersWhetherTheWindowWasVisible) {
  // One ShowWindow call: the command, what it must return (whether the window was visible before)
  // and whether the window is iconic afterwards.
  struct Step {
    int command;
    BOOL wasVisible;
    BOOL iconic;
  };
  // Traced from a hidden window: SW_SHOW returns FALSE; SW_HIDE from minimised returns TRUE and
  // clears iconic; SW_MINIMIZE on a hidden window returns FALSE yet shows it, so the next
  // SW_SHOWNORMAL returns TRUE; SW_RESTORE also shows a hidden window; the final pair of SW_HIDE
  // returns TRUE then FALSE.
  const Step steps[] = {
      {SW_SHOW, FALSE, FALSE},
      {SW_MINIMIZE, TRUE, TRUE},
      {SW_HIDE, TRUE, FALSE},
      {SW_MINIMIZE, FALSE, TRUE},
      {SW_SHOWNORMAL, TRUE, FALSE},
      {SW_HIDE, TRUE, FALSE},
      {SW_RESTORE, FALSE, FALSE},
      {SW_HIDE, TRUE, FALSE},
      {SW_HIDE, FALSE, FALSE},
  };
  const HWND window = Make(0);
  for (const auto& step : steps) {
    EXPECT_EQ(ShowWindow(window, step.command), step.wasVisible) << "command " << step.command;
    EXPECT_EQ(IsIconic(window), step.iconic) << "after command " << step.command;
  }
  SetLastError(0);
  // Command 3 is refused with ERROR_INVALID_PARAMETER instead of being treated as some other show
  // state.
  EXPECT_FALSE(ShowWindow(window, 3)) << "a command this phone does not have";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A window created with WS_VISIBLE is visible from the start, so hiding it returns TRUE.
  EXPECT_TRUE(ShowWindow(Make(WS_VISIBLE | WS_POPUP), SW_HIDE)) << "WS_VISIBLE starts shown";
}

TEST_F(WindowShowTest, HidingOrDestroyingTheForegroundWindowLeavesNone) {
  const HWND hidden = Make(WS_VISIBLE);
  ASSERT_TRUE(SetForegroundWindow(hidden));
  // Hiding the foreground window clears the foreground and deactivates it with minimised flag 0.
  ShowWindow(hidden, SW_HIDE);
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  EXPECT_EQ(g_seen.back(), Deactivated(hidden, 0));

  const HWND destroyed = Make(WS_VISIBLE);
  ASSERT_TRUE(SetForegroundWindow(destroyed));
  ASSERT_TRUE(DestroyWindow(destroyed));
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  // After destroying, the stored foreground word itself is 0, not merely a word that no longer
  // names a live window.
  EXPECT_EQ(ce::detail::ReadForegroundWord(), 0u);
}

TEST_F(WindowShowTest, SetForegroundFromAnotherThreadPostsTheActivation) {
  const HWND window = Make(0);
  BOOL set = FALSE;
  HWND seenThere = nullptr;
  std::thread other([&] {
    // From a thread that does not own the window, the call succeeds and this thread sees the new
    // foreground at once.
    set = SetForegroundWindow(window);
    seenThere = GetForegroundWindow();
  });
  other.join();
  ASSERT_TRUE(set);
  EXPECT_EQ(seenThere, window);
  // The procedure is not run on the setting thread; WM_ACTIVATE is posted to the owner's queue
  // instead, with lParam 0.
  EXPECT_TRUE(g_seen.empty()) << "not called on the other thread";
  const auto message = Peek();
  ASSERT_TRUE(message);
  EXPECT_EQ(message->hwnd, window);
  EXPECT_EQ(message->message, WM_ACTIVATE);
  EXPECT_EQ(message->wParam, MAKEWPARAM(WA_ACTIVE, 0));
  EXPECT_EQ(message->lParam, 0);
}

TEST_F(WindowShowTest, AHandleThatIsNoWindowIsRefused) {
  // A handle value that names no window made by this test.
  const HWND bogus = reinterpret_cast<HWND>(uintptr_t{0x7FF0});
  SetLastError(0);
  EXPECT_FALSE(SetForegroundWindow(bogus));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(SetForegroundWindow(nullptr));
  EXPECT_FALSE(ShowWindow(bogus, SW_SHOW));
  EXPECT_FALSE(UpdateWindow(bogus));
  PAINTSTRUCT paint{};
  EXPECT_EQ(BeginPaint(bogus, &paint), nullptr);
  // Preset to a nonzero value to show that a failed lookup writes 0 into the process
  // out-parameter.
  DWORD process = 99;
  EXPECT_EQ(GetWindowThreadProcessId(bogus, &process), 0u);
  EXPECT_EQ(process, 0u);
}

TEST_F(WindowShowTest, TheOwnerIsThisProcessAndTheCreatingThread) {
  const HWND here = Make(0);
  HWND there = nullptr;
  std::thread other([&] { there = Make(0); });
  other.join();
  DWORD process = 0;
  const DWORD hereThread = GetWindowThreadProcessId(here, &process);
  EXPECT_NE(hereThread, 0u);
  // The process id reported for a window is this process's getpid value.
  EXPECT_EQ(process, static_cast<DWORD>(getpid()));
  const DWORD thereThread = GetWindowThreadProcessId(there, nullptr);
  EXPECT_NE(thereThread, 0u);
  // Each window's thread id is that of the thread that created it, so two creating threads give
  // two different ids.
  EXPECT_NE(thereThread, hereThread);
}

// A foreground word that names no window of a running process, as one whose
// window has gone since leaves it, names no window.
TEST_F(WindowShowTest, AForegroundThatNamesNoLiveWindowNamesNone) {
  const HWND window = Make(WS_VISIBLE);
  ASSERT_TRUE(SetForegroundWindow(window));
  // The word packs a process id into the high 32 bits and a handle into the low 32, as the cases
  // build it; self | handle is the only combination that names this window.
  const uint64_t handle = reinterpret_cast<uintptr_t>(window);
  const uint64_t self = static_cast<uint64_t>(getpid()) << 32;
  const struct {
    const char* what;
    uint64_t word;
  } cases[] = {
      {"process 0", handle},
      {"this process, no such window", self | (handle + 4)},
      {"a process that does not run", (uint64_t{0x7FFFFFF0} << 32) | handle},
      {"another running process, this process's window", (static_cast<uint64_t>(getppid()) << 32) | handle},
  };
  for (const auto& c : cases) {
    // ExchangeForegroundWord stores the raw word without SetForegroundWindow's checks, so each
    // case tests that GetForegroundWindow itself rejects a wrong process or handle.
    ce::detail::ExchangeForegroundWord(c.word);
    EXPECT_EQ(GetForegroundWindow(), nullptr) << c.what;
  }
  // Writing the right word back makes the window the foreground again, showing the refusals came
  // from the words and not from the window.
  ce::detail::ExchangeForegroundWord(self | handle);
  EXPECT_EQ(GetForegroundWindow(), window);
}

TEST_F(WindowShowTest, PaintComesWhenNothingElseWaitsAndUntilTheWindowIsValidated) {
  const HWND window = Make(WS_VISIBLE, u"IgnoringTest");
  // The window is visible and invalid from creation, but the posted kPing is taken first.
  PostMessageW(window, kPing, 0, 0);
  auto message = Peek();
  ASSERT_TRUE(message);
  EXPECT_EQ(message->message, kPing) << "posted before paint";
  // IgnoringProc never validates, so each of two GetMessageW calls yields WM_PAINT again for the
  // same window.
  for (int i = 0; i < 2; ++i) {
    MSG paint;
    ASSERT_EQ(GetMessageW(&paint, nullptr, 0, 0), TRUE);
    EXPECT_EQ(paint.message, WM_PAINT);
    EXPECT_EQ(paint.hwnd, window);
    DispatchMessageW(&paint);
  }
  // The window is still invalid, but WM_PAINT lies outside the WM_USER filter, so nothing is
  // returned.
  EXPECT_FALSE(Peek(nullptr, WM_USER, WM_USER + 100)) << "outside the filter";
  PAINTSTRUCT paint{};
  // BeginPaint validates the window, and rcPaint covers the whole 480 by 536 area Make gave it.
  const HDC dc = BeginPaint(window, &paint);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(paint.hdc, dc);
  EXPECT_EQ(paint.rcPaint.right, 480);
  EXPECT_EQ(paint.rcPaint.bottom, 536);
  EXPECT_FALSE(Peek()) << "validated";
  EXPECT_TRUE(EndPaint(window, &paint));
  // The device context is given back only once; a second EndPaint fails.
  EXPECT_FALSE(EndPaint(window, &paint)) << "the context went back once";
}

TEST_F(WindowShowTest, DefWindowProcValidatesAndOnlyShownWindowsArePainted) {
  const HWND window = Make(0);
  // A hidden window has nothing queued for painting, and UpdateWindow succeeds without calling the
  // procedure.
  EXPECT_FALSE(Peek()) << "hidden";
  ASSERT_TRUE(UpdateWindow(window));
  EXPECT_TRUE(g_seen.empty());

  ShowWindow(window, SW_SHOW);
  ASSERT_TRUE(UpdateWindow(window));
  // The first UpdateWindow paints through RecordingProc, whose DefWindowProcW validates, so the
  // second paints nothing more.
  ASSERT_TRUE(UpdateWindow(window));
  const std::vector<Seen> painted = {{window, WM_PAINT, 0}};
  EXPECT_EQ(g_seen, painted) << "painted once, by DefWindowProcW";
  EXPECT_FALSE(Peek());

  // A minimised window gets no WM_PAINT; restoring invalidates it again, so one is queued.
  ShowWindow(window, SW_MINIMIZE);
  EXPECT_FALSE(Peek()) << "minimised";
  ShowWindow(window, SW_RESTORE);
  const auto message = Peek();
  ASSERT_TRUE(message) << "restored windows need painting";
  EXPECT_EQ(message->message, WM_PAINT);
  DispatchMessageW(&*message);
  EXPECT_FALSE(Peek());
}

TEST_F(WindowShowTest, PaintGoesOnlyToTheOwnerThreadAndWakesItsWait) {
  const HWND window = Make(0);
  std::thread other([window] {
    // The delay lets the main thread block in GetMessageW first, so the paint caused by ShowWindow
    // from this thread must wake that wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ShowWindow(window, SW_SHOW);
    MSG message;
    // WM_PAINT is queued only for the owner thread, so this thread's own queue shows nothing.
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) << "another thread's window";
  });
  MSG message;
  ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
  EXPECT_EQ(message.message, WM_PAINT);
  EXPECT_EQ(message.hwnd, window);
  other.join();
}

}  // namespace
