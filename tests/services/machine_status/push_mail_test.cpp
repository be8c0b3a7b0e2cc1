// Push mail: the documents byte for byte, the values ForceRegistrySync writes
// for each state of the synchronisation settings, and a worker that fails.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/shell/config_xml.h"
#include "services/machine_status/machine_status.h"
#include "services/machine_status/push_mail.h"
#include "services/machine_status/registry_sync.h"
#include "tests/services/machine_status/machine_status_fixture.h"
#include "tests/services/machine_status/stored_values.h"
#include "tests/support/test_deadline.h"

namespace {

using Velora::Services::MachineStatus;
using velora::testing::Dword;
using velora::testing::Stored;
using velora::testing::StoredDword;
using velora::testing::StoredText;
using velora::testing::Text;

// PushMailOn and ActiveSyncConfigured are written under kVelora in HKCU, while the synchronisation
// settings the tests seed stay under kSyncSettingsKey in HKLM.
const HKEY HKLM = HKEY_LOCAL_MACHINE;
const HKEY HKCU = HKEY_CURRENT_USER;
constexpr char16_t kVelora[] = u"Software\\Zeq\\Velora";

// The comparison is byte for byte, tabs and the final newline included, so any change in
// indentation or line ends fails here. The query asks for the server under Connection and for both
// frequencies under Settings.
TEST(PushMailDocuments, QueryDocumentIsExact) {
  EXPECT_EQ(Velora::Services::PushMailQueryDocument(),
            u"<wap-provisioningdoc>\n"
            u"\t<characteristic type=\"Sync\">\n"
            u"\t\t<characteristic type=\"Connection\">\n"
            u"\t\t\t<parm-query name=\"Server\"/>\n"
            u"\t\t</characteristic>\n"
            u"\t\t<characteristic type=\"Settings\">\n"
            u"\t\t\t<parm-query name=\"PeakFrequency\"/>\n"
            u"\t\t\t<parm-query name=\"OffPeakFrequency\"/>\n"
            u"\t\t</characteristic>\n"
            u"\t</characteristic>\n"
            u"</wap-provisioningdoc>\n");
}

TEST(PushMailDocuments, SetDocumentsAreExact) {
  // Builds the expected document with one value put into both parms, so the test also proves that
  // the set document always gives peak and off-peak the same frequency. Unlike the query, it has
  // no Connection characteristic.
  const auto expected = [](const std::u16string& value) {
    return u"<wap-provisioningdoc>\n"
           u"\t<characteristic type=\"Sync\">\n"
           u"\t\t<characteristic type=\"Settings\">\n"
           u"\t\t\t<parm name=\"PeakFrequency\" value=\"" +
           value + u"\"/>\n\t\t\t<parm name=\"OffPeakFrequency\" value=\"" + value +
           u"\"/>\n"
           u"\t\t</characteristic>\n"
           u"\t</characteristic>\n"
           u"</wap-provisioningdoc>\n";
  };
  // true gives "-1" for both frequencies and false gives "0", the same pair the setter test
  // further down finds stored.
  EXPECT_EQ(Velora::Services::PushMailSetDocument(true), expected(u"-1"));
  EXPECT_EQ(Velora::Services::PushMailSetDocument(false), expected(u"0"));
}

// pushMailOn and configured hold the text StoredDword returns for the HKCU values after the sync,
// for example "0x00000001". They are compared as strings, not as numbers.
struct SyncCase {
  const char* what;
  std::vector<Stored> settings;
  const char* pushMailOn;
  const char* configured;
};

// From the rows: push counts as on when either frequency is "-1", so 15 with -1 is still on. Both
// at "0" turn push off but leave ActiveSyncConfigured at 1, because a server is set. Without a
// Server value, both results are 0 even with -1 frequencies. The ProcessError and NoDocument
// values make the settings call fail or give back no document, and each of them also zeroes both
// results.
const SyncCase kSyncCases[] = {
    {"push on: peak as items arrive",
     {Text(HKLM, kSyncSettingsKey, u"Server", u"mail.example.org"),
      Text(HKLM, kSyncSettingsKey, u"PeakFrequency", u"-1"),
      Text(HKLM, kSyncSettingsKey, u"OffPeakFrequency", u"0")},
     "0x00000001",
     "0x00000001"},
    {"push on: off-peak only",
     {Text(HKLM, kSyncSettingsKey, u"Server", u"mail.example.org"),
      Text(HKLM, kSyncSettingsKey, u"PeakFrequency", u"15"),
      Text(HKLM, kSyncSettingsKey, u"OffPeakFrequency", u"-1")},
     "0x00000001",
     "0x00000001"},
    {"push off: both scheduled",
     {Text(HKLM, kSyncSettingsKey, u"Server", u"mail.example.org"),
      Text(HKLM, kSyncSettingsKey, u"PeakFrequency", u"0"),
      Text(HKLM, kSyncSettingsKey, u"OffPeakFrequency", u"0")},
     "0x00000000",
     "0x00000001"},
    {"empty server",
     {Text(HKLM, kSyncSettingsKey, u"PeakFrequency", u"-1"), Text(HKLM, kSyncSettingsKey, u"OffPeakFrequency", u"-1")},
     "0x00000000",
     "0x00000000"},
    {"failed call",
     {Text(HKLM, kSyncSettingsKey, u"Server", u"mail.example.org"),
      Text(HKLM, kSyncSettingsKey, u"PeakFrequency", u"-1"),
      Text(HKLM, kSyncSettingsKey, u"OffPeakFrequency", u"-1"),
      Dword(HKLM, kSyncSettingsKey, u"ProcessError", 0x80004005)},
     "0x00000000",
     "0x00000000"},
    {"no document",
     {Text(HKLM, kSyncSettingsKey, u"Server", u"mail.example.org"),
      Text(HKLM, kSyncSettingsKey, u"PeakFrequency", u"-1"),
      Text(HKLM, kSyncSettingsKey, u"OffPeakFrequency", u"-1"),
      Dword(HKLM, kSyncSettingsKey, u"NoDocument", 1)},
     "0x00000000",
     "0x00000000"},
};

class ForceRegistrySyncTest : public velora::testing::MachineStatusTest,
                              public ::testing::WithParamInterface<SyncCase> {};

TEST_P(ForceRegistrySyncTest, WritesThePushMailValues) {
  // The table's settings are seeded before the MachineStatus exists, so the sync reads them from
  // its first run.
  ASSERT_NO_FATAL_FAILURE(velora::testing::Store(GetParam().settings));
  // Values a previous sync left are overwritten.
  ASSERT_NO_FATAL_FAILURE(velora::testing::Store(
      {Dword(HKCU, kVelora, u"PushMailOn", 7), Dword(HKCU, kVelora, u"ActiveSyncConfigured", 7)}));
  // 7 is neither expected value, so a value that ForceRegistrySync left unwritten shows up as
  // "0x00000007" rather than passing by chance.
  MachineStatus status;
  status.ForceRegistrySync();
  // The values are read only once WaitForRegistrySyncs reports, within the test deadline, that the
  // syncs are done. Reading earlier could still find the seeded 7s.
  ASSERT_TRUE(Velora::Services::WaitForRegistrySyncs(velora::testing::TestDeadline()));
  EXPECT_EQ(StoredDword(HKCU, kVelora, u"PushMailOn"), GetParam().pushMailOn);
  EXPECT_EQ(StoredDword(HKCU, kVelora, u"ActiveSyncConfigured"), GetParam().configured);
}

// CaseName turns each row's description into the name of its parameterised test.
INSTANTIATE_TEST_SUITE_P(Table, ForceRegistrySyncTest, ::testing::ValuesIn(kSyncCases),
                         [](const auto& info) { return velora::testing::CaseName(info.param.what); });

// Without a dispatcher the worker cannot build its values: it writes nothing
// and says so once on the debug channel.
TEST(ForceRegistrySyncWorker, CatchesWhatItsValuesThrow) {
  // Only a TempDeviceRoot is set up here, not the MachineStatusTest fixture, which is what leaves
  // the worker without its dispatcher.
  velora::testing::TempDeviceRoot device;
  ce::DebugOutputCapture debug(true);
  Velora::Services::StartRegistrySync();
  ASSERT_TRUE(Velora::Services::WaitForRegistrySyncs(velora::testing::TestDeadline()));
  // "absent" is what StoredDword gives for a value that was never written, so the failed worker
  // wrote nothing.
  EXPECT_EQ(StoredDword(HKCU, kVelora, u"PushMailOn"), "absent");
  const std::u16string text = debug.Text();
  EXPECT_NE(text.find(u"ForceRegistrySync failed"), std::u16string::npos);
  // When the first and last occurrences are found at the same place, the message was written
  // exactly once.
  EXPECT_EQ(text.find(u"ForceRegistrySync failed"), text.rfind(u"ForceRegistrySync failed"));
}

class PushMailSetterTest : public velora::testing::MachineStatusTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PushMailSetterTest, HandsTheSettingsBothFrequenciesAndStoresTheFlag) {
  MachineStatus status;
  // SetValue must report success. The frequencies then both become "-1" for true or "0" for false
  // in HKLM, and the flag becomes 1 or 0 in HKCU.
  ASSERT_TRUE(status.PushMailOn.SetValue(GetParam()));
  const std::string frequency = GetParam() ? "-1" : "0";
  EXPECT_EQ(StoredText(HKLM, kSyncSettingsKey, u"PeakFrequency"), frequency);
  EXPECT_EQ(StoredText(HKLM, kSyncSettingsKey, u"OffPeakFrequency"), frequency);
  EXPECT_EQ(StoredDword(HKCU, kVelora, u"PushMailOn"), GetParam() ? "0x00000001" : "0x00000000");
}

INSTANTIATE_TEST_SUITE_P(OnAndOff, PushMailSetterTest, ::testing::Bool());

}  // namespace
