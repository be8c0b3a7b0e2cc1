// Configuration documents over the synchronisation settings: one table of
// documents, stored settings and what the call answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/registry/registry.h"
#include "platform/shell/config_xml.h"
#include "tests/support/device_fixture.h"

namespace {

// A text setting, or (with no text) a DWORD one.
struct Setting {
  const char16_t* name;
  const char16_t* text;
  // Stored as a DWORD only when text is null.
  DWORD number = 0;
};

struct XmlCase {
  const char* what;
  std::vector<Setting> stored;
  std::u16string document;
  HRESULT result;
  std::u16string answer;  // empty: none
};

// Queries Server in the Connection group under Sync. It is shared by the rows that differ only in
// what is stored.
const std::u16string kQueryServer =
    u"<wap-provisioningdoc><characteristic type=\"Sync\"><characteristic type=\"Connection\">"
    u"<parm-query name=\"Server\"/></characteristic></characteristic></wap-provisioningdoc>";

// Rows cover: the stored value answered; an empty value when unset; a quote and an ampersand
// escaped; ProcessError returning its code with no document; NoDocument giving S_OK with no
// document; Server under Settings unknown; and a wrong root or cut-off markup rejected as bad XML.
std::vector<XmlCase> Cases() {
  return {
      {"a query answers the stored value",
       {{u"Server", u"mail.example.org"}},
       kQueryServer,
       S_OK,
       u"<wap-provisioningdoc><characteristic type=\"Sync\"><characteristic type=\"Connection\">"
       u"<parm name=\"Server\" value=\"mail.example.org\"/></characteristic></characteristic></wap-provisioningdoc>"},
      {"an unset value answers empty",
       {},
       kQueryServer,
       S_OK,
       u"<wap-provisioningdoc><characteristic type=\"Sync\"><characteristic type=\"Connection\">"
       u"<parm name=\"Server\" value=\"\"/></characteristic></characteristic></wap-provisioningdoc>"},
      {"a value is escaped in the answer",
       {{u"Server", u"a\"b&c"}},
       kQueryServer,
       S_OK,
       u"<wap-provisioningdoc><characteristic type=\"Sync\"><characteristic type=\"Connection\">"
       u"<parm name=\"Server\" value=\"a&quot;b&amp;c\"/></characteristic></characteristic></wap-provisioningdoc>"},
      {"a stored failure fails the call",
       {{u"ProcessError", nullptr, 0x80004005u}},
       kQueryServer,
       static_cast<HRESULT>(0x80004005u),
       u""},
      {"no document answered", {{u"NoDocument", nullptr, 1}}, kQueryServer, S_OK, u""},
      {"a parameter of another group",
       {},
       u"<wap-provisioningdoc><characteristic type=\"Sync\"><characteristic type=\"Settings\">"
       u"<parm-query name=\"Server\"/></characteristic></characteristic></wap-provisioningdoc>",
       CONFIG_E_UNKNOWN_PARM,
       u""},
      {"another root", {}, u"<doc/>", CONFIG_E_BAD_XML, u""},
      {"broken markup", {}, u"<wap-provisioningdoc><characteristic", CONFIG_E_BAD_XML, u""},
  };
}

class ConfigXmlTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<XmlCase> {};

TEST_P(ConfigXmlTest, AnswersTheSettings) {
  for (const Setting& setting : GetParam().stored) {
    // A null text stores the number as a DWORD; otherwise the text is stored as a string.
    const HRESULT hr = setting.text == nullptr
                           ? RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSyncSettingsKey, setting.name, setting.number)
                           : RegistrySetString(HKEY_LOCAL_MACHINE, kSyncSettingsKey, setting.name, setting.text);
    ASSERT_EQ(hr, S_OK);
  }
  // Stays null when no document is answered. The comparison maps null to the empty string those
  // rows expect.
  char16_t* answer = nullptr;
  EXPECT_EQ(DMProcessConfigXML(GetParam().document.c_str(), CFGFLAG_PROCESS, &answer), GetParam().result);
  EXPECT_EQ(answer == nullptr ? std::u16string() : std::u16string(answer), GetParam().answer);
  // delete[] on null does nothing, so the rows with no answer need no special case.
  delete[] answer;
}

INSTANTIATE_TEST_SUITE_P(Table, ConfigXmlTest, ::testing::ValuesIn(Cases()), [](const auto& info) {
  std::string name;
  // Each character of the description that is not a letter or digit becomes an underscore, so "a
  // query answers" gives a_query_answers.
  for (const char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

TEST(ConfigXmlSet, AParmStoresItsValue) {
  // Builds its own temporary device root instead of using the shared fixture.
  velora::testing::TempDeviceRoot device;
  const std::u16string document =
      u"<wap-provisioningdoc><characteristic type=\"Sync\"><characteristic type=\"Settings\">"
      u"<parm name=\"PeakFrequency\" value=\"-1\"/></characteristic></characteristic></wap-provisioningdoc>";
  char16_t* answer = nullptr;
  // A parm, unlike a parm-query, writes the value. The check below reads it back as a string and
  // expects "-1" kept as text.
  ASSERT_EQ(DMProcessConfigXML(document.c_str(), CFGFLAG_PROCESS, &answer), S_OK);
  delete[] answer;
  std::u16string stored;
  ASSERT_EQ(ce::RegistryReadString(HKEY_LOCAL_MACHINE, kSyncSettingsKey, u"PeakFrequency", &stored), S_OK);
  EXPECT_EQ(stored, u"-1");
}

}  // namespace
