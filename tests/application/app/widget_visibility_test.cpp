// The widget client inside the shell: a widget manager that the main movie
// makes while it loads tells the widget service of every change of the
// application's visibility, as one made later does.
#include <gtest/gtest.h>

#include <vector>

#include "application/pages/movie_script_state.h"
#include "application/program/service_modules.h"
#include "operators/names.h"
#include "operators/widgets/widget_messages.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/application/shell_fixture.h"

namespace {

namespace KvL = Velora::Services::KvL;

// The messages the widget service's control window took, in order.
std::vector<UINT> g_controlMessages;

LRESULT NoteControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_USER) g_controlMessages.push_back(message);
  return DefWindowProcW(window, message, wParam, lParam);
}

// The service's control window on the test's own thread.
class ControlWindow {
 public:
  ControlWindow() {
    g_controlMessages.clear();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = NoteControlMessage;
    windowClass.lpszClassName = Velora::Operators::Names::kWidgetControlWindow;
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(
        0, Velora::Operators::Names::kWidgetControlWindow, nullptr, 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  }
  ~ControlWindow() {
    DestroyWindow(window_);
    UnregisterClassW(Velora::Operators::Names::kWidgetControlWindow, nullptr);
  }
  ControlWindow(const ControlWindow&) = delete;
  ControlWindow& operator=(const ControlWindow&) = delete;

  bool Made() const { return window_ != nullptr; }

 private:
  HWND window_ = nullptr;
};

// The movie's scripts reach the program's service modules, as in the shell.
class WidgetVisibilityTest : public velora::testing::ShellTest {
 protected:
  WidgetVisibilityTest() { Velora::SetServiceModules(Velora::Program::ServiceModules()); }
  ~WidgetVisibilityTest() override { Velora::SetServiceModules({}); }
};

TEST_F(WidgetVisibilityTest, AManagerMadeWhileTheMainMovieLoadsFollowsTheVisibility) {
  ControlWindow control;
  ASSERT_TRUE(control.Made());
  Start("", "require 'KVL_svc'\nmanager = KvLManager()\n");
  ASSERT_EQ(Eval("swig_type(manager)"), "Velora::Services::KvL::KvLManager *");
  // Made while the shell was hidden: it stopped the check at once.
  EXPECT_EQ(g_controlMessages, std::vector<UINT>{KvL::kStopCheck});
  App().SetWindowVisibility(true);
  App().SetWindowVisibility(false);
  EXPECT_EQ(g_controlMessages, (std::vector<UINT>{KvL::kStopCheck, KvL::kStartCheck, KvL::kStopCheck}));
}

}  // namespace
