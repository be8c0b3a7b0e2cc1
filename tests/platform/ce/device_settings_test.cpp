// The device's own settings that the platform reads: the system and
// interface languages and the maker's region control.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ce/errors.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/kernel/kernel_io.h"
#include "platform/ce/last_error.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/sys_color.h"
#include "platform/ce/system_language.h"
#include "tests/support/device_fixture.h"

namespace {

using DeviceSettingsTest = velora::testing::DeviceTest;

// Pairs a value name under kSystemLanguageKey with the function that reads that setting, so one
// test body covers both language settings.
struct LanguageSetting {
  const char16_t* valueName;
  LANGID (*read)();
};

class LanguageSettingTest : public DeviceSettingsTest, public ::testing::WithParamInterface<LanguageSetting> {};

// With nothing stored, the read gives 0x0409. A DWORD stored under the name is returned as it is.
// A string stored in its place is not taken as a language, and the read falls back to 0x0409.
TEST_P(LanguageSettingTest, IsTheDevicesOrEnglish) {
  const LanguageSetting& setting = GetParam();
  EXPECT_EQ(setting.read(), 0x0409);
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSystemLanguageKey, setting.valueName, 0x0407), S_OK);
  EXPECT_EQ(setting.read(), 0x0407);
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kSystemLanguageKey, setting.valueName, u"de"), S_OK);
  EXPECT_EQ(setting.read(), 0x0409);
}

// The system's language and the interface's are two settings: one does not
// follow the other.
INSTANTIATE_TEST_SUITE_P(Settings, LanguageSettingTest,
                         ::testing::Values(LanguageSetting{kSystemLanguageValue, GetSystemDefaultLangID},
                                           LanguageSetting{kUiLanguageValue, GetUserDefaultUILanguage}));

// Setting one value leaves the other's reading alone. With the system set to 0x0411, the interface
// still reads 0x0409; setting the interface to 0x0404 then leaves the system at 0x0411.
TEST_F(DeviceSettingsTest, TheInterfaceLanguageIsNotTheSystemLanguage) {
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSystemLanguageKey, kSystemLanguageValue, 0x0411), S_OK);
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x0409);
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSystemLanguageKey, kUiLanguageValue, 0x0404), S_OK);
  EXPECT_EQ(GetSystemDefaultLangID(), 0x0411);
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x0404);
}

// Colours are stored under kSysColorKey, in a value named by the colour's index in decimal, "5"
// for COLOR_WINDOW. An index with nothing stored, 15 here, still reads 0x00FFFFFF.
TEST_F(DeviceSettingsTest, SystemColoursAreTheDevicesOrWhite) {
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0x00FFFFFFu);
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSysColorKey, u"5", 0x00332211), S_OK);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0x00332211u);
  EXPECT_EQ(GetSysColor(15), 0x00FFFFFFu);
}

// The region code with a 4-byte input and no output buffer succeeds. It writes exactly one journal
// line, naming the code in hex and then its input in hex.
TEST_F(DeviceSettingsTest, TheRegionControlIsJournalledWithItsInput) {
  const DWORD tag = kRegionIdTag;
  // Starts at 7, so the expected 0 shows the call writes the count rather than leaving it
  // untouched.
  DWORD returned = 7;
  EXPECT_TRUE(KernelIoControl(IOCTL_OEM_REGION_ID, &tag, sizeof tag, nullptr, 0, &returned));
  EXPECT_EQ(returned, 0u);
  EXPECT_EQ(ce::ReadJournalLines(), (std::vector<std::string>{"kernel-ioctl 0x01013D30 314e4752"}));
}

// One call that must be refused: its code, the input size passed, whether an output buffer is
// given, and the last error expected.
struct BadControl {
  DWORD code;
  DWORD inputSize;
  bool withOutput;
  LONG error;
};

class KernelIoRefusalTest : public DeviceSettingsTest, public ::testing::WithParamInterface<BadControl> {};

TEST_P(KernelIoRefusalTest, RefusedCallsJournalNothing) {
  const BadControl& c = GetParam();
  // Eight bytes, so the case that passes an input size of 8 stays within the buffer.
  const uint64_t input = kRegionIdTag;
  DWORD output = 0;
  EXPECT_FALSE(KernelIoControl(
      c.code, &input, c.inputSize, c.withOutput ? &output : nullptr, c.withOutput ? sizeof output : 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error));
  EXPECT_EQ(ce::ReadJournalLines(), std::vector<std::string>{});
}

// An unknown code gives ERROR_NOT_SUPPORTED. The region code with an input of 8 or 0 bytes, or
// with an output buffer, gives ERROR_INVALID_PARAMETER.
INSTANTIATE_TEST_SUITE_P(Cases, KernelIoRefusalTest,
                         ::testing::Values(BadControl{0x01013D34, 4, false, ERROR_NOT_SUPPORTED},
                                           BadControl{IOCTL_OEM_REGION_ID, 8, false, ERROR_INVALID_PARAMETER},
                                           BadControl{IOCTL_OEM_REGION_ID, 0, false, ERROR_INVALID_PARAMETER},
                                           BadControl{IOCTL_OEM_REGION_ID, 4, true, ERROR_INVALID_PARAMETER}));

}  // namespace
