// How a new e-mail message is composed: on the one mail account, through an
// Exchange partnership when there is no account, or on the account the user
// chooses; and the MMS composer of the MMS client's registration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/shell_service/exchange_mail_sync.h"
#include "application/shell_service/mail_accounts.h"
#include "application/shell_service/shell.h"
#include "foundation/io/registry_key.h"
#include "platform/mapi/mapi.h"
#include "tests/application/shell_service/shell_service_fixture.h"

namespace {

using Velora::Services::Shell;
using Lines = std::vector<std::string>;

// The per-partner subkey whose Enabled value SetMailSync writes.
constexpr char16_t kMailSync[] = u"{C6D47067-6E92-480E-B0FC-4BA82182FAC7}";
// Ends in a backslash so a partner name can be appended directly.
const Velora::string kPartners(u"Software\\Microsoft\\ActiveSync\\Partners\\");

// Writes Enabled under Partners\<partner>\<kMailSync> in HKEY_CURRENT_USER.
void SetMailSync(const Velora::string& partner, uint32_t enabled) {
  RegistryKey(HKEY_CURRENT_USER, kPartners + partner + u"\\" + kMailSync).WriteDword(u"Enabled", enabled);
}

// Writes the partner's server Name under Partners\<partner>.
void SetServer(const Velora::string& partner, const Velora::string& name) {
  RegistryKey(HKEY_CURRENT_USER, kPartners + partner).WriteString(u"Name", name);
}

// Writes a desktop partner's DataSourceID under HKEY_LOCAL_MACHINE. That ID is then used as the
// partner name under kPartners.
void SetDesktopPartner(const char16_t* key, const Velora::string& source) {
  RegistryKey(HKEY_LOCAL_MACHINE, Velora::string(u"Software\\Microsoft\\Windows CE Services\\Partners\\") + key)
      .WriteString(u"DataSourceID", source);
}

// Partner S1 named "Microsoft Exchange" with mail sync on; the new-message cases reuse it as their
// Exchange partnership.
void ExchangeSyncOn() {
  SetServer(u"S1", u"Microsoft Exchange");
  SetMailSync(u"S1", 1);
}

struct SyncCase {
  const char* label;
  void (*arrange)();
  // What IsExchangeMailSyncEnabled must return after arrange runs.
  bool enabled;
};

class ExchangeMailSyncTest : public velora::testing::ShellServiceTest,
                             public ::testing::WithParamInterface<SyncCase> {};

TEST_P(ExchangeMailSyncTest, AnExchangePartnershipWithMailSyncOnCounts) {
  GetParam().arrange();
  EXPECT_EQ(Velora::Services::IsExchangeMailSyncEnabled(), GetParam().enabled);
}

// The server name is matched without regard to case, but otherwise exactly. Any partner may be the
// syncing one. A desktop partner counts through its DataSourceID even though that source has no
// Name written.
INSTANTIATE_TEST_SUITE_P(Partnerships, ExchangeMailSyncTest,
                         ::testing::Values(SyncCase{"NoPartnership", [] {}, false},
                                           SyncCase{"ExchangeWithMailSync", ExchangeSyncOn, true},
                                           SyncCase{"ServerNameWithoutRegardToCase",
                                                    [] {
                                                      SetServer(u"S1", u"MICROSOFT exchange");
                                                      SetMailSync(u"S1", 1);
                                                    },
                                                    true},
                                           SyncCase{"AnotherServer",
                                                    [] {
                                                      // A longer name such as "Microsoft Exchange 2" is
                                                      // not taken as Exchange.
                                                      SetServer(u"S1", u"Microsoft Exchange 2");
                                                      SetMailSync(u"S1", 1);
                                                    },
                                                    false},
                                           SyncCase{"MailSyncOff",
                                                    [] {
                                                      SetServer(u"S1", u"Microsoft Exchange");
                                                      // An Enabled value of 0 counts as off even though
                                                      // the server name matches.
                                                      SetMailSync(u"S1", 0);
                                                    },
                                                    false},
                                           SyncCase{"TheSecondPartnerSyncs",
                                                    [] {
                                                      SetServer(u"S1", u"Microsoft Exchange");
                                                      // S1 has no mail-sync key at all; S2 alone has sync
                                                      // on, and that is enough.
                                                      SetServer(u"S2", u"Microsoft Exchange");
                                                      SetMailSync(u"S2", 1);
                                                    },
                                                    true},
                                           SyncCase{"FirstDesktopPartnerNamesASyncingSource",
                                                    [] {
                                                      // D1 is given only a mail-sync value, no server
                                                      // Name.
                                                      SetDesktopPartner(u"P1", u"D1");
                                                      SetMailSync(u"D1", 1);
                                                    },
                                                    true},
                                           SyncCase{"SecondDesktopPartnerNamesASyncingSource",
                                                    [] {
                                                      SetDesktopPartner(u"P1", u"D1");
                                                      // Only the second desktop partner's source syncs,
                                                      // and that is enough.
                                                      SetDesktopPartner(u"P2", u"D2");
                                                      SetMailSync(u"D2", 1);
                                                    },
                                                    true},
                                           SyncCase{"DesktopPartnerWithSyncOff",
                                                    [] {
                                                      SetDesktopPartner(u"P1", u"D1");
                                                      SetMailSync(u"D1", 0);
                                                    },
                                                    false}),
                         [](const ::testing::TestParamInfo<SyncCase>& info) { return std::string(info.param.label); });

struct NewMessageCase {
  const char* label;
  // Message stores added, in order, before navigating.
  std::vector<std::u16string> stores;
  bool exchange;
  // Makes the MAPI logon fail, so the stores cannot be read.
  bool logonFails;
  // The one journal line expected after the memory request.
  std::string launch;
};

class NewMailMessageTest : public velora::testing::ShellServiceTest,
                           public ::testing::WithParamInterface<NewMessageCase> {
 protected:
  // Puts the logon failure back for later tests. A destructor runs even when an assertion in the
  // test body fails.
  ~NewMailMessageTest() override { mapi::SetLogonFailure(S_OK); }
};

TEST_P(NewMailMessageTest, TheAccountsAndThePartnershipChooseTheCommandLine) {
  for (const std::u16string& store : GetParam().stores)
    ASSERT_EQ(mapi::AddMessageStore(store), mapi::StoreChange::kDone);
  if (GetParam().exchange) ExchangeSyncOn();
  if (GetParam().logonFails) mapi::SetLogonFailure(MAPI_E_LOGON_FAILED);
  // The argument has no effect: location 13 takes its command line from the accounts and the
  // partnership.
  Shell::NavigateTo(13, Velora::string(u"ignored"));
  EXPECT_EQ(Journal(), (Lines{"close apps 2097152", GetParam().launch}));
}

// 132 units, of which only the first 129 reach the command line.
const std::u16string kLongName = std::u16string(129, u'n') + u"cut";

// A single account opens with -service on that account; two or more open tmail.exe bare. Stores
// named exactly "SMS" or "ActiveSync" are not counted, while "sms" and an unnamed store are. An
// Exchange partnership stands in as "ActiveSync" when no account is seen, including when the logon
// fails; together with one account it gives two choices and so the bare launch.
INSTANTIATE_TEST_SUITE_P(
    Accounts, NewMailMessageTest,
    ::testing::Values(
        NewMessageCase{"OneAccount", {u"Work"}, false, false, "launch tmail.exe -service \"Work\" -to \"\""},
        NewMessageCase{"TwoAccounts", {u"Work", u"Home"}, false, false, "launch tmail.exe"},
        NewMessageCase{"OnlySms", {u"SMS"}, false, false, "launch tmail.exe"},
        NewMessageCase{"SmsAndSyncAreNoAccounts",
                       {u"SMS", u"ActiveSync", u"Work"},
                       false,
                       false,
                       "launch tmail.exe -service \"Work\" -to \"\""},
        NewMessageCase{"LowerCaseSmsIsAnAccount", {u"sms"}, false, false, "launch tmail.exe -service \"sms\" -to \"\""},
        NewMessageCase{"AnUnnamedStoreIsAnAccount", {u""}, false, false, "launch tmail.exe -service \"\" -to \"\""},
        NewMessageCase{"ALongNameKeeps129Units",
                       {kLongName},
                       false,
                       false,
                       "launch tmail.exe -service \"" + std::string(129, 'n') + "\" -to \"\""},
        NewMessageCase{
            "ExchangeWithoutAccounts", {u"SMS"}, true, false, "launch tmail.exe -service \"ActiveSync\" -to \"\""},
        NewMessageCase{"ExchangeAndOneAccount", {u"Work"}, true, false, "launch tmail.exe"},
        NewMessageCase{"NoLogonNoAccounts", {u"Work"}, false, true, "launch tmail.exe"},
        NewMessageCase{
            "NoLogonButExchange", {u"Work"}, true, true, "launch tmail.exe -service \"ActiveSync\" -to \"\""}),
    [](const ::testing::TestParamInfo<NewMessageCase>& info) { return std::string(info.param.label); });

using MailAccountsTest = velora::testing::ShellServiceTest;

TEST_F(MailAccountsTest, NamesAreJoinedWhileTheyFitIn511UnitsAndAllAreCounted) {
  // Four names of 129 units: three fit with their commas (389 units), the
  // fourth would make 519.
  for (char16_t letter : {u'a', u'b', u'c', u'd'}) {
    ASSERT_EQ(mapi::AddMessageStore(std::u16string(129, letter)), mapi::StoreChange::kDone);
  }
  // Names the existing comment describes: 3 × 129 + 2 commas = 389, and adding ",ddd…" would reach
  // 389 + 1 + 129 = 519, past 511.
  const Velora::Services::MailAccounts accounts = Velora::Services::ReadMailAccounts();
  // The count includes the fourth store even though its name was left out.
  EXPECT_EQ(accounts.count, 4);
  EXPECT_EQ(accounts.names,
            std::u16string(129, u'a') + u"," + std::u16string(129, u'b') + u"," + std::u16string(129, u'c'));
}

struct MmsCase {
  const char* label;
  // Null means the registry value is not written at all, which differs from an empty string.
  const char16_t* messageClass;
  const char16_t* account;
  Lines journal;
};

class MmsComposerTest : public velora::testing::ShellServiceTest, public ::testing::WithParamInterface<MmsCase> {};

TEST_P(MmsComposerTest, TheMmsClientsRegistrationOpensItsComposer) {
  // Both values are read from this key.
  RegistryKey key(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ArcSoft\\ArcSoft MMS UA\\Config\\UI");
  if (GetParam().messageClass != nullptr) key.WriteString(u"MMSClassName", GetParam().messageClass);
  if (GetParam().account != nullptr) key.WriteString(u"MMSAccountName", GetParam().account);
  Shell::NavigateTo(17, Velora::string());
  Lines expected{"close apps 2097152"};
  expected.insert(expected.end(), GetParam().journal.begin(), GetParam().journal.end());
  EXPECT_EQ(Journal(), expected);
}

// Class and account each appear when non-empty: the account goes in brackets after the class. With
// both empty or both absent, nothing is composed and only the memory request is journaled.
INSTANTIATE_TEST_SUITE_P(Registrations, MmsComposerTest,
                         ::testing::Values(MmsCase{"ClassAndAccount", u"IPM.MMS", u"MMS", {"compose IPM.MMS [MMS]"}},
                                           MmsCase{"ClassOnly", u"IPM.MMS", nullptr, {"compose IPM.MMS"}},
                                           MmsCase{"AccountOnly", nullptr, u"MMS", {"compose [MMS]"}},
                                           MmsCase{"BothEmpty", u"", u"", {}}, MmsCase{"None", nullptr, nullptr, {}}),
                         [](const ::testing::TestParamInfo<MmsCase>& info) { return std::string(info.param.label); });

}  // namespace
