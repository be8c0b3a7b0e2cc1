/*
 * Tests the display emulation. ChangeDisplaySettingsEx reads the rotation with CDS_TEST and sets
 * it with CDS_RESET, keeping it as the Orientation value under the display key. ExtEscape on a
 * context from GetDC turns a stage init mode on and off and records each escape code. The rotation
 * and that driver state belong to the device root the fixture provides.
 */
#include "platform/ce/windows/display.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ce/registry/registry.h"
#include "tests/support/device_fixture.h"

namespace {

constexpr char16_t kDisplayKey[] = u"Software\\Velora\\Device\\Display";

// A zeroed record of the one size the driver accepts, naming which fields the request carries.
DEVMODEW Mode(DWORD fields, DWORD orientation = DMDO_0) {
  DEVMODEW mode{};
  mode.dmSize = kDevModeSize;
  mode.dmFields = fields;
  mode.dmDisplayOrientation = orientation;
  return mode;
}

DWORD QueryRotation() {
  // 0xFFFF is not a rotation, so a field the query left unfilled would show.
  DEVMODEW mode = Mode(DM_DISPLAYORIENTATION, 0xFFFF);
  EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_TEST, nullptr), DISP_CHANGE_SUCCESSFUL);
  return mode.dmDisplayOrientation;
}

LONG SetRotation(DWORD orientation) {
  DEVMODEW mode = Mode(DM_DISPLAYORIENTATION, orientation);
  return ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_RESET, nullptr);
}

class DisplayTest : public velora::testing::DeviceTest {};

TEST_F(DisplayTest, TheDisplayStartsUprightAndAnswersTheRotationLastSet) {
  EXPECT_EQ(QueryRotation(), DMDO_0);
  // The loop ends back at DMDO_0; after each set, the query and the stored registry value both
  // match.
  for (const DWORD rotation : {DMDO_90, DMDO_180, DMDO_270, DMDO_0}) {
    ASSERT_EQ(SetRotation(rotation), DISP_CHANGE_SUCCESSFUL) << rotation;
    EXPECT_EQ(QueryRotation(), rotation);
    DWORD stored = 0xFFFF;
    ASSERT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kDisplayKey, u"Orientation", &stored), S_OK);
    EXPECT_EQ(stored, rotation);
  }
}

TEST_F(DisplayTest, ATestChangesNothing) {
  ASSERT_EQ(SetRotation(DMDO_90), DISP_CHANGE_SUCCESSFUL);
  DEVMODEW mode = Mode(DM_DISPLAYORIENTATION, DMDO_180);
  // A CDS_TEST query ignores the rotation it is handed and overwrites it with the current one.
  ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_TEST, nullptr), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(mode.dmDisplayOrientation, DMDO_90);
  EXPECT_EQ(QueryRotation(), DMDO_90);

  // Asked for DM_DISPLAYQUERYORIENTATION alone, the driver fills in the mask of supported turns
  // and leaves dmDisplayOrientation at the 0 that Mode set.
  mode = Mode(DM_DISPLAYQUERYORIENTATION);
  ASSERT_EQ(ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_TEST, nullptr), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(mode.dmDisplayQueryOrientation, DMDO_90 | DMDO_180 | DMDO_270);
  EXPECT_EQ(mode.dmDisplayOrientation, DMDO_0) << "not asked for";
}

// The device tool turns the phone by writing the registry.
TEST_F(DisplayTest, TheRotationIsTheRegistrysAndAStrangeValueReadsUpright) {
  // The rotation is read from the registry at each query; a value that is not a DMDO_ constant,
  // such as 3, reads as DMDO_0.
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kDisplayKey, u"Orientation", DMDO_270), S_OK);
  EXPECT_EQ(QueryRotation(), DMDO_270);
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kDisplayKey, u"Orientation", 3), S_OK);
  EXPECT_EQ(QueryRotation(), DMDO_0);
}

TEST_F(DisplayTest, BadRequestsAreRefusedAndChangeNothing) {
  ASSERT_EQ(SetRotation(DMDO_180), DISP_CHANGE_SUCCESSFUL);
  struct Case {
    const char* what;
    const char16_t* device;
    WORD size;
    DWORD fields;
    DWORD orientation;
    DWORD flags;
    LONG expected;
  };
  // A size other than kDevModeSize, even for a query, or any display name but null is a bad
  // parameter. A rotation outside the DMDO_ constants, or a request without DM_DISPLAYORIENTATION,
  // is a bad mode.
  const Case cases[] = {
      {"size 0", nullptr, 0, DM_DISPLAYORIENTATION, DMDO_90, 0, DISP_CHANGE_BADPARAM},
      {"a shorter record", nullptr, 188, DM_DISPLAYORIENTATION, DMDO_90, 0, DISP_CHANGE_BADPARAM},
      {"a longer record", nullptr, 220, DM_DISPLAYORIENTATION, DMDO_90, 0, DISP_CHANGE_BADPARAM},
      {"a query with a wrong size", nullptr, 188, DM_DISPLAYORIENTATION, DMDO_90, CDS_TEST, DISP_CHANGE_BADPARAM},
      {"another display", u"\\\\.\\DISPLAY2", kDevModeSize, DM_DISPLAYORIENTATION, DMDO_90, 0, DISP_CHANGE_BADPARAM},
      {"rotation 3", nullptr, kDevModeSize, DM_DISPLAYORIENTATION, 3, 0, DISP_CHANGE_BADMODE},
      {"rotation 8", nullptr, kDevModeSize, DM_DISPLAYORIENTATION, 8, 0, DISP_CHANGE_BADMODE},
      {"no rotation field", nullptr, kDevModeSize, 0, DMDO_90, 0, DISP_CHANGE_BADMODE},
  };
  for (const auto& c : cases) {
    DEVMODEW mode = Mode(c.fields, c.orientation);
    mode.dmSize = c.size;
    EXPECT_EQ(ChangeDisplaySettingsEx(c.device, &mode, nullptr, c.flags, nullptr), c.expected) << c.what;
    // A refused call writes nothing back, and the rotation stays at the 180 set above.
    EXPECT_EQ(mode.dmDisplayOrientation, c.orientation) << c.what << ": nothing filled in";
    EXPECT_EQ(QueryRotation(), DMDO_180) << c.what;
  }
  EXPECT_EQ(ChangeDisplaySettingsEx(nullptr, nullptr, nullptr, 0, nullptr), DISP_CHANGE_BADPARAM);
}

TEST_F(DisplayTest, TheDriverKeepsItsStageModeAndEveryEscapeItGets) {
  EXPECT_FALSE(ce::DisplayStageInitMode());
  const HDC dc = GetDC(nullptr);
  ASSERT_NE(dc, nullptr);
  // The two stage escapes return 1; escape 6 returns 0 and leaves the mode alone, yet it is
  // recorded in order with them.
  EXPECT_EQ(ExtEscape(dc, kEscapeStageInitModeOn, 0, nullptr, 0, nullptr), 1);
  EXPECT_TRUE(ce::DisplayStageInitMode());
  EXPECT_EQ(ExtEscape(dc, 6, 0, nullptr, 0, nullptr), 0) << "not implemented";
  EXPECT_TRUE(ce::DisplayStageInitMode());
  EXPECT_EQ(ExtEscape(dc, kEscapeStageInitModeOff, 0, nullptr, 0, nullptr), 1);
  EXPECT_FALSE(ce::DisplayStageInitMode());
  EXPECT_EQ(ce::DisplayEscapes(), (std::vector<int>{kEscapeStageInitModeOn, 6, kEscapeStageInitModeOff}));

  EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
  // A context can be given back once; an escape on a returned context gives -1 and is not
  // recorded.
  EXPECT_EQ(ReleaseDC(nullptr, dc), 0);
  EXPECT_EQ(ExtEscape(dc, kEscapeStageInitModeOn, 0, nullptr, 0, nullptr), -1) << "a context given back";
  EXPECT_EQ(ce::DisplayEscapes().size(), 3u);
}

TEST_F(DisplayTest, ANewDeviceRootStartsWithTheStageModeOffAndNoEscapes) {
  const HDC dc = GetDC(nullptr);
  ExtEscape(dc, kEscapeStageInitModeOn, 0, nullptr, 0, nullptr);
  ASSERT_TRUE(ce::DisplayStageInitMode());
  // A new device root brings its own driver state, with the mode off and no escapes, even while a
  // context from the old root is still held.
  const velora::testing::TempDeviceRoot another;
  EXPECT_FALSE(ce::DisplayStageInitMode());
  EXPECT_TRUE(ce::DisplayEscapes().empty());
  ReleaseDC(nullptr, dc);
}

TEST_F(DisplayTest, OnlyAWindowOrTheScreenHasAContext) {
  // A handle that names no window gets no context; each GetDC on a real window hands out a
  // distinct context, and each is released on its own.
  EXPECT_EQ(GetDC(reinterpret_cast<HWND>(uintptr_t{0x7FF0})), nullptr);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = u"DisplayTest";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  const HWND window = CreateWindowExW(0, u"DisplayTest", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  const HDC dc = GetDC(window);
  const HDC second = GetDC(window);
  EXPECT_NE(dc, nullptr);
  EXPECT_NE(dc, second) << "each context its own";
  EXPECT_EQ(ReleaseDC(window, dc), 1);
  EXPECT_EQ(ReleaseDC(window, second), 1);
  DestroyWindow(window);
  UnregisterClassW(u"DisplayTest", nullptr);
}

}  // namespace
