// Owners, parents, children, classes and the z-order of windows as the
// device's window list keeps them.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ce/files/device_root.h"
#include "platform/ce/kernel/pid_namespace.h"
#include "platform/ce/module.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"

namespace {

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// Answers WM_USER + 2 with its own handle, so that a peer that found it by
// its class tells which of several it found.
LRESULT NamingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The asker passes this answer back, so the result it reports is the handle of whichever of this
  // process's windows it found; a window of another process answers differently, as the last test
  // shows.
  if (message == WM_USER + 2) return static_cast<LRESULT>(reinterpret_cast<uintptr_t>(window));
  return DefWindowProcW(window, message, wParam, lParam);
}

// Enumeration callback: the LPARAM carries the address of the caller's vector, and returning TRUE
// keeps the enumeration going, so the vector ends up holding the windows in the order they were
// enumerated.
BOOL Collect(HWND window, LPARAM windows) {
  reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
  return TRUE;
}

// The tests read this order as the device's z-order with the topmost window first; for example,
// two windows made in turn come back newest first.
std::vector<HWND> TopLevel() {
  std::vector<HWND> windows;
  EnumWindows(&Collect, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> windows;
  EnumChildWindows(parent, &Collect, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// Sets the low bit of the handle. The owned-window test passes this tagged handle to
// SetForegroundWindow and expects the owner's owned windows to come forward with it rather than
// the owner alone.
HWND WithOwned(HWND window) { return reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(window) | 1); }

class WindowRelationsTest : public velora::testing::DeviceTest {
 protected:
  // Every test gets a fresh "Relation" class; registration fails the test at once if it returns 0,
  // for example when an earlier TearDown did not unregister the class.
  void SetUp() override {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &PlainProc;
    windowClass.lpszClassName = u"Relation";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
  }
  // Tests destroy some windows themselves, and destroying a parent also removes its children, so
  // only handles that are still windows are destroyed here.
  void TearDown() override {
    for (const HWND window : made_) {
      if (IsWindow(window)) DestroyWindow(window);
    }
    UnregisterClassW(u"Relation", nullptr);
    // Restores the module name that the module-file test changes, so windows made by later tests
    // report the usual name again.
    ce::SetModuleFileName(u"\\Program Files\\Velora\\velora.exe");
  }

  // EXPECT rather than ASSERT lets the test go on after a failed creation; the null handle still
  // goes into made_, and TearDown's IsWindow check skips it.
  HWND Make(HWND parent = nullptr, DWORD style = 0, const char16_t* className = u"Relation") {
    const HWND window = CreateWindowExW(0, className, u"", style, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
    EXPECT_NE(window, nullptr);
    made_.push_back(window);
    return window;
  }

  std::vector<HWND> made_;
};

TEST_F(WindowRelationsTest, ANewTopLevelWindowGoesOnTopAndChildrenAreNotTopLevel) {
  const HWND older = Make();
  const HWND newer = Make();
  const HWND child = Make(newer, WS_CHILD);
  // Creation order was older and then newer, so the newer window is enumerated first; the child is
  // not listed because only top-level windows are enumerated.
  EXPECT_EQ(TopLevel(), (std::vector<HWND>{newer, older}));
  EXPECT_EQ(Children(newer), std::vector<HWND>{child});
  EXPECT_TRUE(Children(older).empty());
}

TEST_F(WindowRelationsTest, AParentIsAChildsParentOrATopLevelWindowsOwner) {
  const HWND owner = Make();
  // Made without WS_CHILD, this window is top-level and owned rather than a child, so GetParent
  // reports its owner.
  const HWND owned = Make(owner);
  const HWND child = Make(owned, WS_CHILD);
  EXPECT_EQ(GetParent(child), owned);
  EXPECT_EQ(GetParent(owned), owner);
  EXPECT_EQ(GetParent(owner), nullptr);
  // A handle that names no window has no parent.
  EXPECT_EQ(GetParent(reinterpret_cast<HWND>(0x4)), nullptr);
}

TEST_F(WindowRelationsTest, OwnedWindowsComeForwardAboveTheirOwnerAndTheTopOneIsActive) {
  const HWND owner = Make();
  const HWND first = Make(owner);
  const HWND second = Make(owner);
  const HWND other = Make();
  const HWND grandchild = Make(first);
  ASSERT_TRUE(SetForegroundWindow(other));
  // Made in the order owner, first, second, other, grandchild, each new one going on top; bringing
  // other forward then gives other, grandchild, second, first, owner, with grandchild owned by
  // first.
  ASSERT_EQ(TopLevel(), (std::vector<HWND>{other, grandchild, second, first, owner}));

  ASSERT_TRUE(SetForegroundWindow(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  // A plain handle brings only the owner forward; its owned windows keep their places below.
  EXPECT_EQ(TopLevel(), (std::vector<HWND>{owner, other, grandchild, second, first}));

  ASSERT_TRUE(SetForegroundWindow(WithOwned(owner)));
  // With the tagged handle, the owned windows come above the owner in their previous relative
  // order, and each stays above its own owner (grandchild above first); the top one, second,
  // becomes active.
  EXPECT_EQ(TopLevel(), (std::vector<HWND>{second, grandchild, first, owner, other}));
  EXPECT_EQ(GetActiveWindow(), second);
}

// Each step and the top-level order after it, top first; windows by name.
struct BandStep {
  const char* what;
  const char* window;
  // A null value means the window is brought forward with SetForegroundWindow instead of
  // SetWindowPos; a window that is not yet in the map is created instead.
  HWND insertAfter;
  const char* order;
};

TEST_F(WindowRelationsTest, TopMostWindowsStayAboveTheOthers) {
  std::map<std::string, HWND> windows;
  for (const char* name : {"a", "b", "c"}) windows[name] = Make();
  // Maps the enumerated handles back to their names; windows that are not in the map add nothing
  // to the text.
  const auto order = [&] {
    std::string text;
    for (const HWND window : TopLevel()) {
      for (const auto& [name, known] : windows) {
        if (known == window) text += name;
      }
    }
    return text;
  };
  // Made in the order a, b, c, so c is on top.
  ASSERT_EQ(order(), "cba");
  const BandStep steps[] = {
      {"a joins the band", "a", HWND_TOPMOST, "acb"},
      {"b comes forward below it", "b", nullptr, "abc"},
      {"a new window comes below the band", "d", nullptr, "adbc"},
      {"c joins on top of the band", "c", HWND_TOPMOST, "cadb"},
      {"a leaves it for the top of the rest", "a", HWND_NOTOPMOST, "cadb"},
      {"b comes forward below the band", "b", nullptr, "cbad"},
  };
  // Trace: a joins the band to give acb; b comes forward to just below it, giving abc; d is
  // created below the band, giving adbc; c joins on top of the band, giving cadb; a leaves the
  // band for the top of the rest, which still reads cadb; b comes forward below c, giving cbad.
  for (const BandStep& step : steps) {
    if (windows.count(step.window) == 0) {
      windows[step.window] = Make();
    } else if (step.insertAfter == nullptr) {
      SetForegroundWindow(windows[step.window]);
    } else {
      ASSERT_TRUE(
          SetWindowPos(windows[step.window], step.insertAfter, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE))
          << step.what;
    }
    EXPECT_EQ(order(), step.order) << step.what;
  }
}

TEST_F(WindowRelationsTest, OnlyBandChangesInPlaceAreCarriedOut) {
  const HWND window = Make();
  const HWND child = Make(window, WS_CHILD);
  const struct {
    const char* what;
    HWND window;
    HWND insertAfter;
    UINT flags;
  } refused[] = {
      {"a move", window, HWND_TOPMOST, SWP_NOSIZE},
      {"a resize", window, HWND_TOPMOST, SWP_NOMOVE},
      {"another place in the order", window, nullptr, SWP_NOSIZE | SWP_NOMOVE},
      {"another flag", window, HWND_TOPMOST, SWP_NOSIZE | SWP_NOMOVE | 0x0040},
      {"a child window", child, HWND_TOPMOST, SWP_NOSIZE | SWP_NOMOVE},
      {"no window", nullptr, HWND_TOPMOST, SWP_NOSIZE | SWP_NOMOVE},
  };
  // The only call these cases leave accepted is a band change on a live top-level window, made
  // with both SWP_NOSIZE and SWP_NOMOVE plus at most SWP_NOACTIVATE; each case breaks exactly one
  // of these conditions.
  for (const auto& c : refused) {
    EXPECT_FALSE(SetWindowPos(c.window, c.insertAfter, 0, 0, 0, 0, c.flags)) << c.what;
  }
  RECT before{};
  RECT after{};
  GetWindowRect(window, &before);
  // The position and size arguments are ignored because both flags are set, so the rectangle must
  // come out unchanged.
  EXPECT_TRUE(SetWindowPos(window, HWND_TOPMOST, 5, 5, 1, 1, SWP_NOSIZE | SWP_NOMOVE));
  GetWindowRect(window, &after);
  EXPECT_EQ(std::make_tuple(after.left, after.top, after.right, after.bottom),
            std::make_tuple(before.left, before.top, before.right, before.bottom));
}

TEST_F(WindowRelationsTest, ADestroyedWindowLeavesTheListWithItsChildren) {
  const HWND window = Make();
  const HWND child = Make(window, WS_CHILD);
  DestroyWindow(child);
  // Destroying the only child leaves the parent with none.
  EXPECT_TRUE(Children(window).empty());
  const HWND again = Make(window, WS_CHILD);
  DestroyWindow(window);
  // Destroying the parent also removes its remaining child; neither shows up again.
  EXPECT_TRUE(TopLevel().empty());
  char16_t name[16] = {};
  // The class name of the destroyed child cannot be read, so 0 is returned.
  EXPECT_EQ(GetClassNameW(again, name, 16), 0);
}

TEST_F(WindowRelationsTest, TheClassNameIsCutToTheBuffer) {
  const HWND window = Make();
  struct Case {
    int size;
    int answer;
    std::u16string text;
  };
  // The buffer size counts the terminator: 9 fits all 8 characters of "Relation", 5 fits "Rela",
  // and 1 fits only the terminator, so the answer is 0.
  for (const Case& c : {Case{16, 8, u"Relation"}, Case{9, 8, u"Relation"}, Case{5, 4, u"Rela"}, Case{1, 0, u""}}) {
    // Only the first element holds 'x', so the size-1 case proves that the terminator is written
    // rather than the buffer left as it was.
    char16_t name[16] = {u'x'};
    EXPECT_EQ(GetClassNameW(window, name, c.size), c.answer) << c.size;
    EXPECT_EQ(std::u16string(name), c.text) << c.size;
  }
}

TEST_F(WindowRelationsTest, AWindowReportsTheModuleItsProcessHadWhenItWasMade) {
  const HWND shell = Make();
  ce::SetModuleFileName(u"\\Windows\\services.exe");
  const HWND services = Make();
  char16_t name[64] = {};
  // The module is captured when the window is made; the answer is the length without the
  // terminator, 21 for "\Windows\services.exe" and 32 for the earlier name.
  EXPECT_EQ(GetWindowModuleFileNameW(services, name, 64), 21u);
  EXPECT_EQ(std::u16string(name), u"\\Windows\\services.exe");
  EXPECT_EQ(GetWindowModuleFileNameW(shell, name, 64), 32u);
  EXPECT_EQ(std::u16string(name), u"\\Program Files\\Velora\\velora.exe");
}

// Another process's record of one window: handle 0x10, no owner, no
// parent, class "A", title "T", module "M", no place in the z-order.
std::vector<uint8_t> OneWindowRecord() {
  return {0x56, 0x57, 0x52, 0x31,                // magic
          1,    0,    0,    0,                   // count
          0x10, 0,    0,    0,    0,   0, 0, 0,  // handle
          7,    0,    0,    0,                   // thread
          0,    0,    0,    0,    0,   0, 0, 0,  // parent
          0,    0,    0,    0,                   // owner pid
          0,    0,    0,    0,    0,   0, 0, 0,  // owner
          0xFF, 0xFF, 0xFF, 0xFF,                // order slot
          1,    0,    0,    0,    'A', 0,        // class
          1,    0,    0,    0,    'T', 0,        // title
          1,    0,    0,    0,    'M', 0};       // module
}

// The record file of a running process (this one's parent): the name the
// reader keeps.
std::filesystem::path RunningProcessRecord() {
  std::ifstream stat("/proc/" + std::to_string(getppid()) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Skips past the last ')' and the space after it, because the command field can contain spaces
  // and parentheses. The stream then begins at field 3, and the loop keeps field 22, the process's
  // start time.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string start;
  for (int field = 3; field <= 22; ++field) fields >> start;
  // The record's name is the parent's process id, its start time and this process's pid namespace,
  // so the parent is a running process other than this one.
  return ce::RunDirectory() / "windows" /
         (std::to_string(getppid()) + "-" + start + "-" + std::to_string(ce::OwnPidNamespace()) + ".windows");
}

TEST_F(WindowRelationsTest, ADamagedRecordOfAnotherProcessNamesNoWindow) {
  const auto path = RunningProcessRecord();
  std::filesystem::create_directories(path.parent_path());
  std::filesystem::permissions(path.parent_path(), std::filesystem::perms::owner_all);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {{"empty", {}},
                             {"wrong magic", OneWindowRecord()},
                             {"count beyond the windows", OneWindowRecord()},
                             {"cut in the last field", OneWindowRecord()},
                             {"trailing byte", OneWindowRecord()}};
  // Each case breaks one thing: a changed magic byte, a count of two for one window, a missing
  // last byte, or an extra trailing byte.
  cases[1].bytes[3] = 0x32;
  cases[2].bytes[4] = 2;
  cases[3].bytes.pop_back();
  cases[4].bytes.push_back(0);
  const auto write = [&path](const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  write(OneWindowRecord());
  // The well-formed record is written and read first, which shows that the file is picked up
  // before the damaged versions are tried.
  ASSERT_EQ(TopLevel(), std::vector<HWND>{reinterpret_cast<HWND>(uintptr_t{0x10})}) << "the well-formed record";
  DWORD process = 0;
  EXPECT_EQ(GetWindowThreadProcessId(reinterpret_cast<HWND>(uintptr_t{0x10}), &process), 7u);
  // The record carries no process id of its own, so the owning process, here the parent, is taken
  // from the file name.
  EXPECT_EQ(process, static_cast<DWORD>(getppid()));
  // Lowercase "a" and "t" find class "A" and title "T", so this lookup ignores case.
  EXPECT_EQ(FindWindowW(u"a", u"t"), reinterpret_cast<HWND>(uintptr_t{0x10}));
  for (const Case& c : cases) {
    write(c.bytes);
    EXPECT_TRUE(TopLevel().empty()) << c.what;
    EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(uintptr_t{0x10}))) << c.what;
  }
  // Removing the record keeps its window out of later tests.
  std::filesystem::remove(path);
}

// A record whose process has ended is left out and removed, whatever it says.
TEST_F(WindowRelationsTest, TheRecordOfAnEndedProcessIsLeftOutAndRemoved) {
  const auto running = RunningProcessRecord();
  std::filesystem::create_directories(running.parent_path());
  std::filesystem::permissions(running.parent_path(), std::filesystem::perms::owner_all);
  // The same process id with another start: a process that had the id before.
  const std::string name = running.filename().string();
  // Start time 1 differs from the parent's real start, so the record is taken to belong to an
  // earlier process with the same id.
  const auto ended = running.parent_path() /
                     (name.substr(0, name.find('-')) + "-1-" + std::to_string(ce::OwnPidNamespace()) + ".windows");
  const std::vector<uint8_t> bytes = OneWindowRecord();
  std::ofstream(ended, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Nothing is listed even though the record itself is well formed.
  EXPECT_TRUE(TopLevel().empty());
  EXPECT_FALSE(std::filesystem::exists(ended));
}

// Several top-level windows of one class, of this process and another: the
// one nearest the top of the device's z-order is found, whichever process
// looks and whichever process made it.
TEST_F(WindowRelationsTest, OfSeveralMatchingWindowsTheOneNearestTheTopIsFoundByEveryProcess) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = &NamingProc;
  windowClass.lpszClassName = u"VeloraCaller";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  velora::testing::ChildProcess asker(
      {velora::testing::ProgramPath("test-window-peer"), device_.path().string(), "Asker", "t"});
  // The peer prints "ready" once its window exists; otherwise the test fails with the peer's error
  // output.
  ASSERT_TRUE(asker.WaitForOutput("ready")) << asker.ErrorOutput();
  const HWND askerWindow = FindWindowW(u"Asker", nullptr);
  ASSERT_NE(askerWindow, nullptr);
  // The asker finds the class's window and passes on its answer to WM_USER + 2.
  const auto foundByAsker = [&] { return reinterpret_cast<HWND>(SendMessageW(askerWindow, WM_USER + 3, 0, 0)); };

  const HWND lower = Make(nullptr, 0, u"VeloraCaller");
  const HWND upper = Make(nullptr, 0, u"VeloraCaller");
  // The last window made lies on top, and bringing lower forward reverses the result both here and
  // in the asker.
  EXPECT_EQ(FindWindowW(u"VeloraCaller", nullptr), upper);
  EXPECT_EQ(foundByAsker(), upper);
  ASSERT_TRUE(SetForegroundWindow(lower));
  EXPECT_EQ(FindWindowW(u"VeloraCaller", nullptr), lower);
  EXPECT_EQ(foundByAsker(), lower);

  // Another process's window of the class, made last, lies above them.
  velora::testing::ChildProcess other(
      {velora::testing::ProgramPath("test-window-peer"), device_.path().string(), "VeloraCaller", "t"});
  ASSERT_TRUE(other.WaitForOutput("ready")) << other.ErrorOutput();
  const HWND top = FindWindowW(u"VeloraCaller", nullptr);
  EXPECT_NE(top, lower);
  EXPECT_NE(top, upper);
  // This process's windows would answer with their own handle; the answer 11 to arguments 5 and 6
  // shows that the window found belongs to the peer.
  EXPECT_EQ(SendMessageW(top, WM_USER + 2, 5, 6), 11) << "the other process's window";
  EXPECT_EQ(SendMessageW(askerWindow, WM_USER + 3, 5, 6), 11) << "the asker finds it too";

  UnregisterClassW(u"VeloraCaller", nullptr);
  // Both peers are ended once their windows are no longer needed.
  for (velora::testing::ChildProcess* peer : {&asker, &other}) peer->Kill(SIGTERM);
}

}  // namespace
