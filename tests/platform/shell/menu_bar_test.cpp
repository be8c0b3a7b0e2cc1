/*
 * Tests the menu bar that SHCreateMenuBar builds under a parent window from a resource defined
 * with two commands, and how toolbar messages read and change its two soft keys. Label changes are
 * also published to a softkeys file under the run directory, read through
 * shell::ReadSoftkeyLabels. Text reads the bar itself and Published reads that file, so most tests
 * check both. Refused records, unknown commands and bad button records must change neither.
 * Destroying the bar, or sending it WM_DESTROY, withdraws the published labels; after WM_DESTROY
 * the bar answers as the default procedure.
 */
#include "platform/shell/menu_bar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/last_error.h"
#include "platform/shell/softkey_labels.h"
#include "tests/support/device_fixture.h"

namespace {

// The resource id, then the left and right command ids, which DefineMenuBarResource is given in
// that order.
constexpr UINT kToolBar = 102;
constexpr UINT kLeft = 40000;
constexpr UINT kRight = 40001;
// The resource is defined under this instance and the parent is created with it. A record naming
// another instance is refused.
const HINSTANCE kInstance = reinterpret_cast<HINSTANCE>(uintptr_t{0x4000});

LRESULT ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// nullopt when no labels are published; otherwise the left or the right label.
std::optional<std::u16string> Published(bool left) {
  const auto labels = shell::ReadSoftkeyLabels();
  if (!labels) return std::nullopt;
  return left ? labels->left : labels->right;
}

class MenuBarTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ParentProc;
    windowClass.lpszClassName = u"MenuBarTestParent";
    RegisterClassW(&windowClass);
    parent_ =
        CreateWindowExW(0, u"MenuBarTestParent", u"Velora", 0, 0, 0, 240, 320, nullptr, nullptr, kInstance, nullptr);
    ASSERT_NE(parent_, nullptr);
    shell::DefineMenuBarResource(kInstance, kToolBar, {kLeft, kRight});
  }
  void TearDown() override {
    // The test may already have destroyed the bar; the parent goes after it.
    if (IsWindow(bar_)) DestroyWindow(bar_);
    DestroyWindow(parent_);
  }

  SHMENUBARINFO Info() const {
    // Carries the accepted size, the live parent, the defined toolbar and the instance, so
    // creation succeeds unless a test spoils a field.
    return SHMENUBARINFO{kShMenuBarInfoSize, parent_, SHCMBF_HIDESIPBUTTON, kToolBar, kInstance, nullptr};
  }

  void CreateBar() {
    SHMENUBARINFO info = Info();
    ASSERT_TRUE(SHCreateMenuBar(&info));
    bar_ = info.hwndMB;
  }

  LRESULT SetText(UINT command, const char16_t* text) {
    // Only TBIF_TEXT is set, so only the label changes. A nonzero result is success.
    TBBUTTONINFOW info{kTbButtonInfoSize, TBIF_TEXT, 0, 0, const_cast<LPWSTR>(text), 0};
    return SendMessageW(bar_, TB_SETBUTTONINFOW, command, reinterpret_cast<LPARAM>(&info));
  }

  // The label the bar itself shows, or nullopt when no button has the command.
  std::optional<std::u16string> Text(UINT command) {
    // Pre-filled so a read that writes nothing shows. A negative answer means no button has the
    // command.
    char16_t buffer[64] = u"untouched";
    TBBUTTONINFOW info{kTbButtonInfoSize, TBIF_TEXT, 0, 0, buffer, 64};
    if (SendMessageW(bar_, TB_GETBUTTONINFOW, command, reinterpret_cast<LPARAM>(&info)) < 0) return std::nullopt;
    return std::u16string(buffer);
  }

  HWND parent_ = nullptr;
  HWND bar_ = nullptr;
};

TEST_F(MenuBarTest, NewBarHasTwoEnabledKeysWithEmptyLabels) {
  CreateBar();
  EXPECT_TRUE(IsWindow(bar_));
  EXPECT_NE(bar_, parent_);
  for (UINT command : {kLeft, kRight}) {
    EXPECT_EQ(Text(command), u"");
    EXPECT_TRUE(SendMessageW(bar_, TB_ISBUTTONENABLED, command, 0));
  }
  const auto labels = shell::ReadSoftkeyLabels();
  ASSERT_TRUE(labels);
  EXPECT_EQ(labels->left, u"");
  EXPECT_EQ(labels->right, u"");
}

TEST_F(MenuBarTest, ButtonIndexAnswersWhichSideACommandIs) {
  CreateBar();
  TBBUTTONINFOW info{kTbButtonInfoSize, 0, 0, 0, nullptr, 0};
  // Even with no mask bits, the answer is the button's index: 0 for left, 1 for right, -1 for an
  // unknown command.
  EXPECT_EQ(SendMessageW(bar_, TB_GETBUTTONINFOW, kLeft, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(SendMessageW(bar_, TB_GETBUTTONINFOW, kRight, reinterpret_cast<LPARAM>(&info)), 1);
  EXPECT_EQ(SendMessageW(bar_, TB_GETBUTTONINFOW, 40002, reinterpret_cast<LPARAM>(&info)), -1);
}

struct BadRecord {
  const char* name;
  // Spoils one field of an otherwise valid record.
  void (*spoil)(SHMENUBARINFO& info);
  DWORD error;
  bool trusted;  // whether the record's size lets the answer be written into it
};

class MenuBarRefusalTest : public MenuBarTest, public ::testing::WithParamInterface<BadRecord> {};

TEST_P(MenuBarRefusalTest, RefusesWithoutAWindowOrLabels) {
  SHMENUBARINFO info = Info();
  // A nonzero hwndMB set beforehand shows whether the refusal wrote null back into the record.
  info.hwndMB = reinterpret_cast<HWND>(uintptr_t{1});
  GetParam().spoil(info);
  SetLastError(0);
  EXPECT_FALSE(SHCreateMenuBar(&info));
  EXPECT_EQ(info.hwndMB, GetParam().trusted ? nullptr : reinterpret_cast<HWND>(uintptr_t{1}));
  EXPECT_EQ(GetLastError(), GetParam().error);
  // A refused record publishes no labels.
  EXPECT_FALSE(shell::ReadSoftkeyLabels());
}

// HostSize and ZeroSize are refused on size, so hwndMB stays as set. A missing or dead parent
// gives ERROR_INVALID_HANDLE. An unknown toolbar or another instance gives error 1814, and in
// those four cases hwndMB is written as null.
INSTANTIATE_TEST_SUITE_P(
    Records, MenuBarRefusalTest,
    ::testing::Values(
        BadRecord{
            "HostSize", [](SHMENUBARINFO& i) { i.cbSize = sizeof(SHMENUBARINFO); }, ERROR_INVALID_PARAMETER, false},
        BadRecord{"ZeroSize", [](SHMENUBARINFO& i) { i.cbSize = 0; }, ERROR_INVALID_PARAMETER, false},
        BadRecord{"NoParent", [](SHMENUBARINFO& i) { i.hwndParent = nullptr; }, ERROR_INVALID_HANDLE, true},
        BadRecord{"DeadParent",
                  [](SHMENUBARINFO& i) { i.hwndParent = reinterpret_cast<HWND>(uintptr_t{8}); },
                  ERROR_INVALID_HANDLE,
                  true},
        BadRecord{"UnknownToolBar", [](SHMENUBARINFO& i) { i.nToolBarId = 103; }, 1814, true},
        BadRecord{"OtherInstance", [](SHMENUBARINFO& i) { i.hInstRes = nullptr; }, 1814, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuBarTest, NullRecordIsRefused) {
  SetLastError(0);
  EXPECT_FALSE(SHCreateMenuBar(nullptr));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

struct Side {
  const char* name;
  UINT command;
  UINT other;
  bool left;
};

class SoftkeySideTest : public MenuBarTest, public ::testing::WithParamInterface<Side> {};

TEST_P(SoftkeySideTest, LabelReachesItsOwnSideOnlyInAndOutOfProcess) {
  CreateBar();
  // The other side is labelled first, so the checks show the command's label lands only on its own
  // side.
  ASSERT_TRUE(SetText(GetParam().other, u"Other"));
  // Non-ASCII text must come back unchanged both from the bar and from the published file.
  ASSERT_TRUE(SetText(GetParam().command, u"Men\u00FC \u4E2D"));
  EXPECT_EQ(Text(GetParam().command), u"Men\u00FC \u4E2D");
  EXPECT_EQ(Text(GetParam().other), u"Other");
  EXPECT_EQ(Published(GetParam().left), u"Men\u00FC \u4E2D");
  EXPECT_EQ(Published(!GetParam().left), u"Other");

  // An empty text shows an empty label, not the previous one.
  ASSERT_TRUE(SetText(GetParam().command, u""));
  EXPECT_EQ(Text(GetParam().command), u"");
  EXPECT_EQ(Published(GetParam().left), u"");
  ASSERT_TRUE(SetText(GetParam().command, u"Back"));
  // A null text publishes an empty label, as an empty text does.
  ASSERT_TRUE(SetText(GetParam().command, nullptr));
  EXPECT_EQ(Published(GetParam().left), u"");
}

INSTANTIATE_TEST_SUITE_P(Sides, SoftkeySideTest,
                         ::testing::Values(Side{"Left", kLeft, kRight, true}, Side{"Right", kRight, kLeft, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuBarTest, UnknownCommandOrBadRecordChangesNothing) {
  CreateBar();
  ASSERT_TRUE(SetText(kLeft, u"Back"));
  EXPECT_FALSE(SetText(40002, u"Lost"));
  // A size eight larger than the accepted one is refused, and so is a null record.
  TBBUTTONINFOW wrongSize{kTbButtonInfoSize + 8, TBIF_TEXT, 0, 0, const_cast<LPWSTR>(u"Lost"), 0};
  EXPECT_FALSE(SendMessageW(bar_, TB_SETBUTTONINFOW, kLeft, reinterpret_cast<LPARAM>(&wrongSize)));
  EXPECT_FALSE(SendMessageW(bar_, TB_SETBUTTONINFOW, kLeft, 0));
  EXPECT_EQ(Text(kLeft), u"Back");
  EXPECT_EQ(Text(kRight), u"");
  EXPECT_EQ(Published(true), u"Back");
}

TEST_F(MenuBarTest, OnlyTheMaskedFieldsChange) {
  CreateBar();
  ASSERT_TRUE(SetText(kLeft, u"Back"));
  // With only TBIF_STATE in the mask, the record's command id and text are ignored, and state 0
  // disables the key.
  TBBUTTONINFOW info{kTbButtonInfoSize, TBIF_STATE, 40100, 0, const_cast<LPWSTR>(u"Lost"), 0};
  ASSERT_TRUE(SendMessageW(bar_, TB_SETBUTTONINFOW, kLeft, reinterpret_cast<LPARAM>(&info)));
  EXPECT_EQ(Text(kLeft), u"Back");
  EXPECT_FALSE(Text(40100));
  EXPECT_FALSE(SendMessageW(bar_, TB_ISBUTTONENABLED, kLeft, 0));
}

TEST_F(MenuBarTest, KeysAreDisabledAndEnabledByEitherMessage) {
  CreateBar();
  ASSERT_TRUE(SendMessageW(bar_, TB_ENABLEBUTTON, kRight, FALSE));
  EXPECT_FALSE(SendMessageW(bar_, TB_ISBUTTONENABLED, kRight, 0));
  EXPECT_TRUE(SendMessageW(bar_, TB_ISBUTTONENABLED, kLeft, 0));

  // fsState starts at 0xFF so the read must overwrite it. A disabled key reads as 0, and index 1
  // is the right key.
  TBBUTTONINFOW state{kTbButtonInfoSize, TBIF_STATE, 0, 0xFF, nullptr, 0};
  ASSERT_EQ(SendMessageW(bar_, TB_GETBUTTONINFOW, kRight, reinterpret_cast<LPARAM>(&state)), 1);
  EXPECT_EQ(state.fsState, 0);

  // Setting TBSTATE_ENABLED through TB_SETBUTTONINFOW enables the key again.
  state.fsState = TBSTATE_ENABLED;
  ASSERT_TRUE(SendMessageW(bar_, TB_SETBUTTONINFOW, kRight, reinterpret_cast<LPARAM>(&state)));
  EXPECT_TRUE(SendMessageW(bar_, TB_ISBUTTONENABLED, kRight, 0));

  // Only the low word of lParam says whether to enable.
  ASSERT_TRUE(SendMessageW(bar_, TB_ENABLEBUTTON, kLeft, 0x10000));
  EXPECT_FALSE(SendMessageW(bar_, TB_ISBUTTONENABLED, kLeft, 0));
  // An unknown command is neither enabled nor reported as enabled.
  EXPECT_FALSE(SendMessageW(bar_, TB_ENABLEBUTTON, 40002, TRUE));
  EXPECT_FALSE(SendMessageW(bar_, TB_ISBUTTONENABLED, 40002, 0));
}

TEST_F(MenuBarTest, ACommandChangedMovesTheKeyToTheNewId) {
  CreateBar();
  // Only the command id changes, so the old id is no longer found and a label set through the new
  // id publishes on the left.
  TBBUTTONINFOW info{kTbButtonInfoSize, TBIF_COMMAND, 40100, 0, nullptr, 0};
  ASSERT_TRUE(SendMessageW(bar_, TB_SETBUTTONINFOW, kLeft, reinterpret_cast<LPARAM>(&info)));
  EXPECT_FALSE(SetText(kLeft, u"Lost"));
  ASSERT_TRUE(SetText(40100, u"Moved"));
  EXPECT_EQ(Published(true), u"Moved");

  TBBUTTONINFOW read{kTbButtonInfoSize, TBIF_COMMAND, 0, 0, nullptr, 0};
  // Index 0 shows the button keeps its place as the left key.
  ASSERT_EQ(SendMessageW(bar_, TB_GETBUTTONINFOW, 40100, reinterpret_cast<LPARAM>(&read)), 0);
  EXPECT_EQ(read.idCommand, 40100);
}

TEST_F(MenuBarTest, ReadingIntoASmallBufferCutsTheLabel) {
  CreateBar();
  ASSERT_TRUE(SetText(kLeft, u"Options"));
  char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
  TBBUTTONINFOW info{kTbButtonInfoSize, TBIF_TEXT, 0, 0, buffer, 4};
  ASSERT_EQ(SendMessageW(bar_, TB_GETBUTTONINFOW, kLeft, reinterpret_cast<LPARAM>(&info)), 0);
  // Four characters of room hold three of the label plus the terminator.
  EXPECT_EQ(std::u16string(buffer), u"Opt");
}

TEST_F(MenuBarTest, LineBreaksStayOnTheBarButAreSpacesOutside) {
  CreateBar();
  ASSERT_TRUE(SetText(kRight, u"Two\r\nLines"));
  EXPECT_EQ(Text(kRight), u"Two\r\nLines");
  // Each of \r and \n becomes one space in the published label, which gives two spaces.
  EXPECT_EQ(Published(false), u"Two  Lines");
}

TEST_F(MenuBarTest, DestroyedBarTakesItsLabelsDown) {
  CreateBar();
  ASSERT_TRUE(SetText(kLeft, u"Back"));
  ASSERT_TRUE(DestroyWindow(bar_));
  EXPECT_FALSE(shell::ReadSoftkeyLabels());
  // The softkeys file itself is removed, not just emptied.
  EXPECT_FALSE(std::filesystem::exists(ce::RunDirectory() / "softkeys"));
}

TEST_F(MenuBarTest, UpdatesLeaveNoTemporaryFilesBehind) {
  CreateBar();
  for (const char16_t* text : {u"A", u"B", u"C"}) ASSERT_TRUE(SetText(kLeft, text));
  for (const auto& entry : std::filesystem::directory_iterator(ce::RunDirectory())) {
    // No file named with the softkeys. prefix may remain after the updates, while softkeys itself
    // must exist.
    EXPECT_FALSE(entry.path().filename().string().starts_with("softkeys.")) << entry.path();
  }
  EXPECT_TRUE(std::filesystem::exists(ce::RunDirectory() / "softkeys"));
}

// A WM_DESTROY that DestroyWindow did not send leaves the window without its
// buttons; what still comes to it is answered as the default procedure does.
TEST_F(MenuBarTest, ABarToldItIsDestroyedAnswersLikeTheDefaultProcedure) {
  CreateBar();
  // Sent directly, WM_DESTROY returns 0 and leaves the window alive.
  ASSERT_EQ(SendMessageW(bar_, WM_DESTROY, 0, 0), 0);
  char16_t buffer[8] = u"kept";
  TBBUTTONINFOW info{kTbButtonInfoSize, TBIF_TEXT | TBIF_STATE, 0, 0, buffer, 8};
  const struct {
    UINT message;
    LPARAM lParam;
  } messages[] = {
      {TB_ISBUTTONENABLED, 0},
      {TB_ENABLEBUTTON, 1},
      {TB_SETBUTTONINFOW, reinterpret_cast<LPARAM>(&info)},
      {TB_GETBUTTONINFOW, reinterpret_cast<LPARAM>(&info)},
  };
  // Every message now returns 0 and writes nothing, so the buffer still holds "kept".
  for (const auto& m : messages) EXPECT_EQ(SendMessageW(bar_, m.message, kLeft, m.lParam), 0) << m.message;
  EXPECT_EQ(std::u16string(buffer), u"kept");
  EXPECT_FALSE(shell::ReadSoftkeyLabels());
}

TEST_F(MenuBarTest, AWindowCreateWithoutItsRecordMakesNoBar) {
  CreateBar();
  // Returns -1, and the bar built earlier keeps its buttons: the left label still reads empty.
  EXPECT_EQ(SendMessageW(bar_, WM_CREATE, 0, 0), -1);
  EXPECT_EQ(Text(kLeft), u"");
}

}  // namespace
