// The tray icons as a script reaches them through "shellnotifyicon_svc":
// images with a reference of their own, taps by script number, the update
// event.
#include "services/shell_notify_icon/swig/shell_notify_icon_script_module.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/ce/icons/icons.h"
#include "services/shell_notify_icon/tray_writer.h"
#include "tests/services/machine_status/machine_status_fixture.h"
#include "tests/services/shell_notify_icon/tray_owner_window.h"
#include "tests/support/foundation/lua_state_fixture.h"
#include "tests/support/picture_fixture.h"

namespace {

using Velora::Services::ShellNotifyIcon::kTrayAdd;
using Velora::Services::ShellNotifyIcon::kTrayIconFlag;
using Velora::Services::ShellNotifyIcon::TrayRecord;
using Velora::Services::ShellNotifyIcon::WriteTrayRecord;

// The callback message written into every record and given to the owner window; Taps() then lists
// the WPARAMs posted with it, which are the records' ids.
constexpr UINT kTapped = WM_USER + 9;

class ShellNotifyIconScriptTest : public velora::testing::MachineStatusTest {
 protected:
  // Registers the script module and clears what the open left on the Lua stack. Then, before any
  // script makes a tray object, it writes four icon records with ids 100 to 103 into slots 0 to 3.
  void SetUp() override {
    MachineStatusTest::SetUp();
    luaopen_shellnotifyicon_svc(script_.L);
    lua_settop(script_.L, 0);
    owner_.emplace(kTapped);
    velora::testing::WritePicture(u"\\Windows\\Icons\\mail.png", velora::testing::FourByTwo());
    // Records hold the icon handle as 32 bits, hence the cast through uintptr_t.
    const auto icon =
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ce::IconForPicture(u"\\Windows\\Icons\\mail.png")));
    for (uint32_t slot = 0; slot < 4; ++slot) {
      TrayRecord record{};
      record.message = kTrayAdd;
      record.window = owner_->handle();
      record.id = 100 + slot;
      record.flags = kTrayIconFlag;
      record.callbackMessage = kTapped;
      record.icon = icon;
      ASSERT_TRUE(WriteTrayRecord(slot, record));
    }
  }
  // Closes the script first, then drops the owner window and the fixture, in the reverse of
  // SetUp's order.
  void TearDown() override {
    script_.Close();
    owner_.reset();
    MachineStatusTest::TearDown();
  }

  std::vector<WPARAM> Taps() { return owner_->Taps(); }

  ce::DebugOutputCapture debug_{true};
  velora::testing::LuaScript script_;
  std::optional<velora::testing::TrayOwnerWindow> owner_;
};

// Initialize refreshes through the dispatcher, so the test pumps until OnUpdate has raised updates
// above 0 before it reads any image.
TEST_F(ShellNotifyIconScriptTest, AScriptShowsAndTapsTheIcons) {
  script_.Run(
      "tray = CShellNotifyIcon(); updates = 0\n"
      "tray.OnUpdate:Connect(function() updates = updates + 1 end)\n"
      "tray:Initialize()");
  while (script_.Eval("updates") == "0") Pump(1);
  // Indexes 0 to 3 give typed SWIG image pointers, while 4 and -1 give nil; OnUpdate is exposed as
  // a typed Lua event object.
  const struct {
    const char* expression;
    const char* result;
  } reads[] = {
      {"swig_type(tray:GetIconImage(0))", "nuvex::Image *"},
      {"tray:GetIconImage(3) ~= nil", "true"},
      {"tray:GetIconImage(4)", "nil"},
      {"tray:GetIconImage(-1)", "nil"},
      {"swig_type(tray.OnUpdate)", "zentrix::detail::ILuaEvent *"},
  };
  for (const auto& [expression, result] : reads) EXPECT_EQ(script_.Eval(expression), result) << expression;
  // The number 3.5 taps id 103, so it is taken as index 3; 4 and -1 tap nothing. Each row expects
  // only its own taps, since Taps() shows nothing from earlier calls.
  const struct {
    const char* index;
    std::vector<WPARAM> taps;
  } taps[] = {{"3.5", {103}}, {"4", {}}, {"-1", {}}, {"0", {100}}};
  for (const auto& c : taps) {
    script_.Run(std::string("tray:SendEvent(") + c.index + ")");
    EXPECT_EQ(Taps(), c.taps) << c.index;
  }
}

// An image the script holds stays its own after the object is gone.
TEST_F(ShellNotifyIconScriptTest, AnImageOutlivesTheTray) {
  script_.Run(
      "tray = CShellNotifyIcon(); done = false\ntray.OnUpdate:Connect(function() done = true end)\n"
      "tray:Initialize()");
  while (script_.Eval("done") == "false") Pump(1);
  // Two collections give the dropped tray object the chance to be finalised; the image the script
  // kept must still carry its own SWIG type afterwards.
  script_.Run("image = tray:GetIconImage(1); tray = nil; collectgarbage(); collectgarbage()");
  EXPECT_EQ(script_.Eval("swig_type(image)"), "nuvex::Image *");
}

}  // namespace
