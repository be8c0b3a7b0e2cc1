// Owners, parents, children, classes and the z-order of windows as the
// device's window list keeps them.
#include <gtest/gtest.h>

#include <string>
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

}  // namespace
