// Owners, parents, children, classes and the z-order of windows as the
// device's window list keeps them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ce/module.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"

namespace {

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

BOOL Collect(HWND window, LPARAM windows) {
  reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
  return TRUE;
}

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

HWND WithOwned(HWND window) { return reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(window) | 1); }

class WindowRelationsTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &PlainProc;
    windowClass.lpszClassName = u"Relation";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
  }
  void TearDown() override {
    for (const HWND window : made_) {
      if (IsWindow(window)) DestroyWindow(window);
    }
    UnregisterClassW(u"Relation", nullptr);
    ce::SetModuleFileName(u"\\Program Files\\Velora\\velora.exe");
  }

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
  EXPECT_EQ(TopLevel(), (std::vector<HWND>{newer, older}));
  EXPECT_EQ(Children(newer), std::vector<HWND>{child});
  EXPECT_TRUE(Children(older).empty());
}

TEST_F(WindowRelationsTest, AParentIsAChildsParentOrATopLevelWindowsOwner) {
  const HWND owner = Make();
  const HWND owned = Make(owner);
  const HWND child = Make(owned, WS_CHILD);
  EXPECT_EQ(GetParent(child), owned);
  EXPECT_EQ(GetParent(owned), owner);
  EXPECT_EQ(GetParent(owner), nullptr);
  EXPECT_EQ(GetParent(reinterpret_cast<HWND>(0x4)), nullptr);
}

TEST_F(WindowRelationsTest, OwnedWindowsComeForwardAboveTheirOwnerAndTheTopOneIsActive) {
  const HWND owner = Make();
  const HWND first = Make(owner);
  const HWND second = Make(owner);
  const HWND other = Make();
  const HWND grandchild = Make(first);
  ASSERT_TRUE(SetForegroundWindow(other));
  ASSERT_EQ(TopLevel(), (std::vector<HWND>{other, grandchild, second, first, owner}));

  ASSERT_TRUE(SetForegroundWindow(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_EQ(TopLevel(), (std::vector<HWND>{owner, other, grandchild, second, first}));

  ASSERT_TRUE(SetForegroundWindow(WithOwned(owner)));
  EXPECT_EQ(TopLevel(), (std::vector<HWND>{second, grandchild, first, owner, other}));
  EXPECT_EQ(GetActiveWindow(), second);
}

// Each step and the top-level order after it, top first; windows by name.
struct BandStep {
  const char* what;
  const char* window;
  HWND insertAfter;
  const char* order;
};

TEST_F(WindowRelationsTest, TopMostWindowsStayAboveTheOthers) {
  std::map<std::string, HWND> windows;
  for (const char* name : {"a", "b", "c"}) windows[name] = Make();
  const auto order = [&] {
    std::string text;
    for (const HWND window : TopLevel()) {
      for (const auto& [name, known] : windows) {
        if (known == window) text += name;
      }
    }
    return text;
  };
  ASSERT_EQ(order(), "cba");
  const BandStep steps[] = {
      {"a joins the band", "a", HWND_TOPMOST, "acb"},
      {"b comes forward below it", "b", nullptr, "abc"},
      {"a new window comes below the band", "d", nullptr, "adbc"},
      {"c joins on top of the band", "c", HWND_TOPMOST, "cadb"},
      {"a leaves it for the top of the rest", "a", HWND_NOTOPMOST, "cadb"},
      {"b comes forward below the band", "b", nullptr, "cbad"},
  };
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
  for (const auto& c : refused) {
    EXPECT_FALSE(SetWindowPos(c.window, c.insertAfter, 0, 0, 0, 0, c.flags)) << c.what;
  }
  RECT before{};
  RECT after{};
  GetWindowRect(window, &before);
  EXPECT_TRUE(SetWindowPos(window, HWND_TOPMOST, 5, 5, 1, 1, SWP_NOSIZE | SWP_NOMOVE));
  GetWindowRect(window, &after);
  EXPECT_EQ(std::make_tuple(after.left, after.top, after.right, after.bottom),
            std::make_tuple(before.left, before.top, before.right, before.bottom));
}

TEST_F(WindowRelationsTest, ADestroyedWindowLeavesTheListWithItsChildren) {
  const HWND window = Make();
  const HWND child = Make(window, WS_CHILD);
  DestroyWindow(child);
  EXPECT_TRUE(Children(window).empty());
  const HWND again = Make(window, WS_CHILD);
  DestroyWindow(window);
  EXPECT_TRUE(TopLevel().empty());
  char16_t name[16] = {};
  EXPECT_EQ(GetClassNameW(again, name, 16), 0);
}

TEST_F(WindowRelationsTest, TheClassNameIsCutToTheBuffer) {
  const HWND window = Make();
  struct Case {
    int size;
    int answer;
    std::u16string text;
  };
  for (const Case& c : {Case{16, 8, u"Relation"}, Case{9, 8, u"Relation"}, Case{5, 4, u"Rela"}, Case{1, 0, u""}}) {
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
  EXPECT_EQ(GetWindowModuleFileNameW(services, name, 64), 21u);
  EXPECT_EQ(std::u16string(name), u"\\Windows\\services.exe");
  EXPECT_EQ(GetWindowModuleFileNameW(shell, name, 64), 32u);
  EXPECT_EQ(std::u16string(name), u"\\Program Files\\Velora\\velora.exe");
}

// A list of one window of this process: pid, handle 0x10, no owner, no
// parent, class "A", module "M".
std::vector<uint8_t> OneWindowList() {
  std::vector<uint8_t> bytes = {0x56, 0x57, 0x4C, 0x32, 1, 0, 0, 0};
  const uint32_t pid = static_cast<uint32_t>(getpid());
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(pid >> (8 * i)));
  const std::vector<uint8_t> rest = {0x10, 0, 0, 0, 0,   0, 0, 0,  // handle
                                     0,    0, 0, 0,                // owner pid
                                     0,    0, 0, 0, 0,   0, 0, 0,  // owner
                                     0,    0, 0, 0, 0,   0, 0, 0,  // parent
                                     1,    0, 0, 0, 'A', 0,        // class
                                     1,    0, 0, 0, 'M', 0,        // module
                                     0,    0, 0, 0};               // top-most
  bytes.insert(bytes.end(), rest.begin(), rest.end());
  return bytes;
}

TEST_F(WindowRelationsTest, ADamagedListIsAnEmptyOneAndANewWindowStartsItAgain) {
  const auto path = device_.path() / "run" / "window_list";
  std::filesystem::create_directories(path.parent_path());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {{"empty", {}},
                             {"wrong magic", OneWindowList()},
                             {"count beyond the windows", OneWindowList()},
                             {"cut in the last field", OneWindowList()},
                             {"trailing byte", OneWindowList()}};
  cases[1].bytes[3] = 0x31;
  cases[2].bytes[4] = 2;
  cases[3].bytes.pop_back();
  cases[4].bytes.push_back(0);
  {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(OneWindowList().data()),
               static_cast<std::streamsize>(OneWindowList().size()));
    ASSERT_EQ(TopLevel().size(), 1u) << "the well-formed list";
  }
  for (const Case& c : cases) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    EXPECT_TRUE(TopLevel().empty()) << c.what;
    const HWND window = Make();
    EXPECT_EQ(TopLevel(), std::vector<HWND>{window}) << c.what;
    DestroyWindow(window);
  }
}

}  // namespace
