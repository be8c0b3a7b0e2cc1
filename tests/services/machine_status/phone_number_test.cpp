// The phone number from the telephony interface's lines: one table of line
// sets (names and addresses longer than the first buffer make it grow) and
// what GetPhoneNumber then answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ril/tapi.h"
#include "services/machine_status/machine_status.h"
#include "tests/services/machine_status/machine_status_fixture.h"
#include "tests/services/machine_status/stored_values.h"

namespace {

using Velora::Services::MachineStatus;

// Checks the static GetPhoneNumber against lines stored under the telephony lines key. The answer
// is the address of the line named exactly "Cellular Line"; case matters, and the match is found
// after an earlier line. It is empty when no such line exists or when initialisation is set to
// fail. A 600-character name or a 300-character address loses neither the match nor the digits,
// and an address past 4096 characters comes back cut to 4096.
struct Line {
  std::u16string key;
  std::u16string name;
  std::u16string address;
};

struct NumberCase {
  const char* what;
  std::vector<Line> lines;
  DWORD initializeError;
  std::u16string expected;
};

std::vector<NumberCase> Cases() {
  const std::u16string longName(600, u'n');
  const std::u16string longNumber(300, u'7');
  const std::u16string tooLong(5000, u'9');
  return {
      {"cellular line", {{u"0", u"Cellular Line", u"+44 20 7946 0000"}}, 0, u"+44 20 7946 0000"},
      {"cellular line after another", {{u"0", u"Modem Line", u"111"}, {u"1", u"Cellular Line", u"222"}}, 0, u"222"},
      {"no cellular line", {{u"0", u"cellular line", u"333"}}, 0, u""},
      {"no lines", {}, 0, u""},
      {"a name longer than the first buffer", {{u"0", longName, u"1"}, {u"1", u"Cellular Line", u"444"}}, 0, u"444"},
      {"an address longer than the first buffer", {{u"0", u"Cellular Line", longNumber}}, 0, longNumber},
      {"an address beyond 4096 characters is cut", {{u"0", u"Cellular Line", tooLong}}, 0, tooLong.substr(0, 4096)},
      {"initialisation failing", {{u"0", u"Cellular Line", u"555"}}, 0x80004005, u""},
  };
}

// Uses DeviceTest rather than MachineStatusTest, because GetPhoneNumber is static and no
// MachineStatus instance is built.
class PhoneNumberTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(PhoneNumberTest, AnswersTheCellularLinesAddress) {
  for (const Line& line : GetParam().lines) {
    // Each line gets its own subkey, named by Line::key, under the lines key.
    const std::u16string key = std::u16string(kTelephonyLinesKey) + u"\\" + line.key;
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, key.c_str(), u"Name", line.name.c_str()), S_OK);
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, key.c_str(), u"Address", line.address.c_str()), S_OK);
  }
  if (GetParam().initializeError != 0) {
    // A non-zero initializeError is stored only for the failing case; zero leaves the value unset.
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kTelephonyKey, u"InitializeError", GetParam().initializeError),
              S_OK);
  }
  EXPECT_EQ(MachineStatus::GetPhoneNumber().view(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, PhoneNumberTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return velora::testing::CaseName(info.param.what); });

}  // namespace
