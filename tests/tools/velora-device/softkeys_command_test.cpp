// `velora-device softkeys` in its own process, reading the menu bar of this one.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/shell/menu_bar.h"
#include "platform/shell/softkey_labels.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"

namespace {

using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;

constexpr UINT kToolBar = 102;
constexpr UINT kLeft = 40000;
constexpr UINT kRight = 40001;
// The same handle goes to CreateWindowExW, DefineMenuBarResource and SHMENUBARINFO, so the bar
// finds the resource defined under kToolBar.
const HINSTANCE kInstance = reinterpret_cast<HINSTANCE>(uintptr_t{0x4000});

LRESULT ShellProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// The tool reads the menu bar of a window in this test process; SetUp creates that window and
// defines a bar resource whose two buttons are kLeft then kRight.
class SoftkeysCommandTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ShellProc;
    windowClass.lpszClassName = u"SoftkeysCommandTestShell";
    RegisterClassW(&windowClass);
    shell_ = CreateWindowExW(
        0, u"SoftkeysCommandTestShell", u"Velora", 0, 0, 0, 240, 320, nullptr, nullptr, kInstance, nullptr);
    ASSERT_NE(shell_, nullptr);
    shell::DefineMenuBarResource(kInstance, kToolBar, {kLeft, kRight});
  }
  void TearDown() override {
    // MenuBarDestroyed already destroys the bar, hence the IsWindow check.
    if (IsWindow(bar_)) DestroyWindow(bar_);
    DestroyWindow(shell_);
  }

  void CreateBar() {
    SHMENUBARINFO info{kShMenuBarInfoSize, shell_, SHCMBF_HIDESIPBUTTON, kToolBar, kInstance, nullptr};
    ASSERT_TRUE(SHCreateMenuBar(&info));
    bar_ = info.hwndMB;
  }
  // The button is chosen by its command, kLeft or kRight, not by its position.
  void SetText(UINT command, const char16_t* text) {
    TBBUTTONINFOW info{kTbButtonInfoSize, TBIF_TEXT, 0, 0, const_cast<LPWSTR>(text), 0};
    ASSERT_TRUE(SendMessageW(bar_, TB_SETBUTTONINFOW, command, reinterpret_cast<LPARAM>(&info)));
  }
  ProcessResult Run(std::vector<std::string> words = {"softkeys"}) {
    words.insert(words.begin(), {ProgramPath("velora-device"), "--device", device_.path().string()});
    return RunProgram(words);
  }
  // Used both when no bar was ever created and when the one that existed is gone.
  void ExpectNoMenuBar() {
    const auto result = Run();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "velora-device: no shell has a menu bar\n");
  }

  HWND shell_ = nullptr;
  HWND bar_ = nullptr;
};

TEST_F(SoftkeysCommandTest, PrintsBothLabelsLeftThenRight) {
  CreateBar();
  SetText(kLeft, u"Back");
  SetText(kRight, u"Men\u00FC \u4E2D");
  const auto result = Run();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // Labels come out as UTF-8, left then right, one per line.
  EXPECT_EQ(result.out, "Back\nMen\xC3\xBC \xE4\xB8\xAD\n");
  EXPECT_EQ(result.err, "");
}

TEST_F(SoftkeysCommandTest, SeesTheLatestChange) {
  CreateBar();
  SetText(kLeft, u"Back");
  // An empty label still prints its line, so the right label shows as a bare newline; each Run is
  // a new process that reads the current labels.
  ASSERT_EQ(Run().out, "Back\n\n");
  SetText(kLeft, u"");
  SetText(kRight, u"Options");
  EXPECT_EQ(Run().out, "\nOptions\n");
}

TEST_F(SoftkeysCommandTest, NoMenuBarYet) { ExpectNoMenuBar(); }

TEST_F(SoftkeysCommandTest, MenuBarDestroyed) {
  CreateBar();
  SetText(kLeft, u"Back");
  ASSERT_TRUE(DestroyWindow(bar_));
  ExpectNoMenuBar();
}

TEST_F(SoftkeysCommandTest, ShellThatEndedWithoutTakingItsBarDown) {
  // The child publishes labels as a bar would and ends with _exit, so the parent's test state is
  // not torn down twice and the labels are never withdrawn. The tool must not print labels whose
  // publisher has ended.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child publishes as its menu bar would, without touching the windows
  // this process already has, and ends without withdrawing.
  if (child == 0) _exit(shell::PublishSoftkeyLabels({u"Stale", u""}) ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ExpectNoMenuBar();
}

TEST_F(SoftkeysCommandTest, TakesNoArguments) {
  CreateBar();
  // Any extra word is a usage error with exit code 2 and prints nothing on stdout.
  const auto result = Run({"softkeys", "left"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("softkeys takes no arguments"), std::string::npos);
}

}  // namespace
