// The operator logo looked up from the SIM's identity through the radio:
// each way the device can be set, the path the home page hears, whether the
// radio was opened, and what the lookup wrote to the debug output.
#include "services/cril/operator_logo.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"
#include "platform/phone/sim.h"
#include "platform/ril/ril.h"
#include "tests/services/machine_status/machine_status_fixture.h"
#include "tests/support/picture_fixture.h"

namespace {

using Zeq::Services::CRIL::kOperatorLogoKey;
using Zeq::Services::CRIL::OperatorLogoCustomization;

// The registry's Logo values and the written picture both use this path, so a case ends with it
// only when the identity's sub-key exists and the file is there.
constexpr char16_t kLogo[] = u"\\Windows\\Logos\\test.png";

// path stays empty until the completion is heard, which lets the test pump until then and still
// tell an empty path from no answer.
struct Heard {
  std::optional<std::u16string> path;
  void* sender = nullptr;
  void OnComplete(zentrix::SwigScriptObject sender, Velora::string path) {
    this->sender = sender.pointer;
    this->path = std::u16string(path.view());
  }
};

// The network sub-key "00101" with its logo, and other settings.
struct Setting {
  const char16_t* key;
  const char16_t* name;
  // When number is set it is written as a DWORD; otherwise text is written as a string.
  std::optional<DWORD> number;
  const char16_t* text;
};

struct LogoCase {
  const char* what;
  const char16_t* identity;
  std::vector<Setting> settings;
  bool withNetwork;
  bool withFile;
  // radioOpened is checked against the journal; debug is the whole debug output, compared exactly.
  bool radioOpened;
  std::u16string path;
  std::u16string debug;
};

const std::u16string kStart = u"[cril] - GetProcAddress start\r\n";

std::u16string Shown(const char16_t* identity) {
  return std::u16string(u"\t\tCRil::ShowUserIdentity\t\t: (") + identity + u")\r\n";
}
std::u16string Looked(const char16_t* identity) {
  return std::u16string(u"\t\tOperatorLogoCustomization : GetLogoPath\t\t: (") + identity + u")\r\n";
}
const std::u16string kFound = std::u16string(u"\t\tOperatorLogoCustomization : strLogoPath\t\t: (") + kLogo + u")\r\n";

// found uses only the first five characters, 00101, of a long identity. missing_file and
// other_network end with an empty path. With no network sub-key the radio is never opened and
// nothing is written. The radio settings make the library absent, drop an export, or fail the
// open, the request or the result; a failed result looks up an empty identity. climbs_keys must
// not reach the 26\01 sub-key through its backslash, and too_short, three digits, finds nothing.
const LogoCase kCases[] = {
    {"found", u"001019876543210", {}, true, true, true, kLogo, kStart + Shown(u"00101") + Looked(u"00101") + kFound},
    {"missing_file", u"00101", {}, true, false, true, u"", kStart + Shown(u"00101") + Looked(u"00101")},
    {"other_network", u"26201", {}, true, true, true, u"", kStart + Shown(u"26201") + Looked(u"26201")},
    {"no_networks", u"00101", {}, false, true, false, u"", u""},
    {"library_absent", u"00101", {{kRadioInterfaceKey, u"Absent", 1, nullptr}}, true, true, false, u"", u""},
    {"function_missing",
     u"00101",
     {{kRadioInterfaceKey, u"MissingExport", std::nullopt, u"RIL_Deinitialize"}},
     true,
     true,
     false,
     u"",
     kStart + u"[cril] - procRIL_Initialize fail\r\n"},
    {"open_fails",
     u"00101",
     {{kRadioInterfaceKey, u"InitializeError", 0x80004005u, nullptr}},
     true,
     true,
     false,
     u"",
     kStart + u"[cril] - procRIL_Initialize fail\r\n"},
    {"request_fails",
     u"00101",
     {{kRadioInterfaceKey, u"IdentityError", 0x80004005u, nullptr}},
     true,
     true,
     true,
     u"",
     kStart + u"[ConnectionSetup,ril class,RIL_GetUserIdentity] fail!\r\n"},
    {"result_fails",
     u"00101",
     {{kRadioInterfaceKey, u"IdentityResult", 2, nullptr}},
     true,
     true,
     true,
     u"",
     kStart + u"CRILResultCallback 2  whichid=1 requestID=1\n" + Looked(u"")},
    {"climbs_keys", u"26\\01", {}, true, true, true, u"", kStart + Shown(u"26\\01") + Looked(u"26\\01")},
    {"too_short", u"001", {}, true, true, true, u"", kStart + Shown(u"001") + Looked(u"001")},
};

// A substring search over every journal line; no journal at all counts as no match.
bool JournalHas(const std::string& text) {
  const auto lines = ce::ReadJournalLines();
  if (!lines) return false;
  for (const std::string& line : *lines) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

class OperatorLogoTest : public velora::testing::MachineStatusTest, public ::testing::WithParamInterface<LogoCase> {
 protected:
  void Prepare(const LogoCase& c) {
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kSimStateKey, u"Identity", c.identity), S_OK);
    // The parent key's own "Logo" must never be what a bad identity finds.
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kOperatorLogoKey, u"Logo", kLogo), S_OK);
    if (c.withNetwork) {
      const std::u16string network = std::u16string(kOperatorLogoKey) + u"\\00101";
      ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, network.c_str(), u"Logo", kLogo), S_OK);
      // A nested sub-key whose path equals the climbs_keys identity, so that case shows the
      // identity is not followed into nested keys.
      const std::u16string other = std::u16string(kOperatorLogoKey) + u"\\26\\01";
      ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, other.c_str(), u"Logo", kLogo), S_OK);
    }
    if (c.withFile) velora::testing::WritePicture(kLogo, velora::testing::FourByTwo());
    for (const Setting& s : c.settings) {
      if (s.number) {
        ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, s.key, s.name, *s.number), S_OK);
      } else {
        ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, s.key, s.name, s.text), S_OK);
      }
    }
  }
};

TEST_P(OperatorLogoTest, EndsWithThePathItFound) {
  const LogoCase& c = GetParam();
  Prepare(c);
  // The capture starts before Init, so the radio's debug lines land in it.
  ce::DebugOutputCapture capture(true);
  OperatorLogoCustomization logo;
  Heard heard;
  logo.OnLoadLogoComplete.Connect(&heard, &Heard::OnComplete);
  logo.Init();
  while (!heard.path) Pump(1);
  EXPECT_EQ(*heard.path, c.path);
  // The handler receives the object itself as its sender.
  EXPECT_EQ(heard.sender, &logo);
  EXPECT_EQ(JournalHas("radio open"), c.radioOpened);
  EXPECT_EQ(capture.Text(), c.debug);
}

INSTANTIATE_TEST_SUITE_P(Table, OperatorLogoTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.what); });

class OperatorLogoLifeTest : public velora::testing::MachineStatusTest {};

// Destroyed while the radio is still to answer: the radio stops at once and
// nothing is left queued that could reach the object.
TEST_F(OperatorLogoLifeTest, DestroyingDuringADelayedLookupIsSafe) {
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kSimStateKey, u"Identity", u"00101"), S_OK);
  const std::u16string network = std::u16string(kOperatorLogoKey) + u"\\00101";
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, network.c_str(), u"Logo", kLogo), S_OK);
  // The radio's identity answer is held back 60000 ms, so the object is destroyed before it comes.
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kRadioInterfaceKey, u"IdentityDelayMs", 60000), S_OK);
  {
    OperatorLogoCustomization logo;
    logo.Init();
  }
  // Destruction left nothing in the dispatcher's queue and closed the radio.
  EXPECT_EQ(dispatcher_.QueuedCount(), 0u);
  EXPECT_TRUE(JournalHas("radio close"));
}

// A second Init drops the first lookup: only the second one is heard.
TEST_F(OperatorLogoLifeTest, ASecondInitIsTheOneReported) {
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kSimStateKey, u"Identity", u"00101"), S_OK);
  OperatorLogoCustomization logo;
  int heard = 0;
  struct Counter {
    int* heard;
    void OnComplete(zentrix::SwigScriptObject, Velora::string) { ++*heard; }
  } counter{&heard};
  logo.OnLoadLogoComplete.Connect(&counter, &Counter::OnComplete);
  // The second Init replaces the first lookup before either one answers.
  logo.Init();
  logo.Init();
  while (heard == 0) Pump(1);
  // Runs whatever else is queued, so a late report of the first lookup would be counted too.
  PumpWaiting();
  EXPECT_EQ(heard, 1);
}

}  // namespace
