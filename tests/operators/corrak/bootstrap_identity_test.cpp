// What reading the identity writes to the debug output: never more than the
// last four characters of a value.
#include "operators/corrak/bootstrap_identity.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/ce/debug_output.h"
#include "platform/ce/registry/registry.h"
#include "platform/ril/ril.h"
#include "platform/ril/tapi.h"
#include "tests/support/device_fixture.h"

namespace velora::testing {
namespace {

// One arrangement of the radio and the phone-info registry values, with the debug lines the
// identity read must write for it.
struct DebugCase {
  const char* name;
  bool radio;
  std::optional<std::u16string> meid, nai;  // none: the key is not there
  std::u16string number;
  std::u16string lines;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const DebugCase& c, std::ostream* out) { *out << c.name; }

class BootstrapIdentityDebugTest : public DeviceTest, public ::testing::WithParamInterface<DebugCase> {};

TEST_P(BootstrapIdentityDebugTest, TheDebugLinesShowOnlyTheLastFourCharacters) {
  const DebugCase& c = GetParam();
  if (!c.radio) {
    // A case without a radio writes Absent = 1 under the radio interface key before anything is
    // read.
    ASSERT_TRUE(SUCCEEDED(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kRadioInterfaceKey, u"Absent", 1)));
  }
  const char16_t kPhoneInfo[] = u"Software\\Zeq\\PhoneInfo";
  if (c.meid) {
    ASSERT_TRUE(SUCCEEDED(RegistrySetString(HKEY_LOCAL_MACHINE, kPhoneInfo, u"MEID", c.meid->c_str())));
  }
  if (c.nai) {
    ASSERT_TRUE(SUCCEEDED(RegistrySetString(HKEY_LOCAL_MACHINE, kPhoneInfo, u"NAI_Slot1", c.nai->c_str())));
  }
  ASSERT_TRUE(SUCCEEDED(SetCellularLineAddress(c.number)));
  // The capture begins right before the identity is read, so its text covers that read.
  ce::DebugOutputCapture capture(true);
  const Velora::Services::CorrakBootstrap::BootstrapIdentity identity =
      Velora::Services::CorrakBootstrap::ReadBootstrapIdentity();
  std::u16string text = capture.Text();
  // Only the identity's own lines.
  std::u16string lines;
  // Splits the captured text on newlines, keeping each line's own newline. For a last line without
  // one, find gives npos and substr takes the rest of the text. Only lines that start with the
  // identity's prefixes are kept, in order.
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find(u'\n', start);
    const std::u16string line = text.substr(start, end - start + 1);
    if (line.starts_with(u"MEID") || line.starts_with(u"MSISDN") || line.starts_with(u"NAI") ||
        line.starts_with(u"Cannot") || line.starts_with(u"RIL_")) {
      lines += line;
    }
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  EXPECT_EQ(lines, c.lines);
  // The MEID value itself is checked only when the radio is there and the key exists; in the
  // NoRadio case nothing is printed at all.
  if (c.radio && c.meid) {
    EXPECT_EQ(identity.meid.view(), *c.meid);
  }
}

// LongValues shows the masking. The 14-character MEID prints as ten stars and 5678, the 10-digit
// number as six stars and 4567, and the 12-character NAI as eight stars and ealm. FourOrFewer
// prints values whole, and missing keys give Cannot lines while an empty number prints empty.
INSTANTIATE_TEST_SUITE_P(
    Identities, BootstrapIdentityDebugTest,
    ::testing::Values(
        DebugCase{"LongValues",
                  true,
                  u"A1000012345678",
                  u"user+x@realm",
                  u"5551234567",
                  u"RIL_Initialize succeeded\nMEID : **********5678 \nMSISDN : ******4567 \nNAI : ********ealm \n"},
        DebugCase{"FourOrFewer",
                  true,
                  u"A1",
                  u"n@r",
                  u"5555",
                  u"RIL_Initialize succeeded\nMEID : A1 \nMSISDN : 5555 \nNAI : n@r \n"},
        DebugCase{"NoPhoneInfo",
                  true,
                  std::nullopt,
                  std::nullopt,
                  u"",
                  u"RIL_Initialize succeeded\nCannot MEID\nMSISDN :  \nCannot NAI\n"},
        DebugCase{"NoRadio", false, u"A1000012345678", u"me@x", u"5551234567", u""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velora::testing
