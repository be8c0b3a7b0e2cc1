/*
 * Checks how the mail account database lists accounts from the device's message stores. A Select
 * reads the stores afresh into a result of its own and leaves out a store named exactly SMS. It
 * keeps a store named exactly ActiveSync only when the registry enables the mail provider under
 * both an engine and a partner. The Wex check answers from the last Select, writes are refused,
 * each store is logged, and a failing Select throws, empties the list and gives the MAPI
 * initialisation back.
 */
#include "services/messaging/mail_account_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/exception.h"
#include "foundation/io/registry_key.h"
#include "platform/mapi/mapi.h"
#include "platform/mapi/message_stores.h"
#include "platform/mapi/messages_db.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/log_capture.h"

namespace {

using Velora::database::DatabaseOperationResult;
using Velora::database::MailAccount;
using Velora::database::MailAccountDatabase;

// The provider key name written under both the engine and the partner keys; the ActiveSync store
// counts only when this provider is enabled in both.
constexpr char16_t kMailProvider[] = u"{c6d47067-6e92-480e-b0fc-4ba82182fac7}";

std::vector<std::u16string> Names(Velora::database::IQueryResult<MailAccount>& result) {
  std::vector<std::u16string> names;
  for (uint32_t i = 0; i < result.GetCount(); ++i) {
    names.emplace_back(result.GetItem(i)->GetAccountName().view());
  }
  return names;
}

// The ASSERT in this helper returns only from the helper, so a failed write leaves the calling
// test running with a registry it did not set up; gtest still marks the test failed.
void SetEnabled(HKEY root, const std::u16string& path, uint32_t enabled) {
  RegistryKey key(root, Velora::string(path.c_str()));
  ASSERT_TRUE(key.WriteDword(u"Enabled", enabled));
}

// The engine's providers sit under the local machine and a partner's under the current user; a
// case needs both for the ActiveSync store to count.
void EngineProvider(const std::u16string& provider, uint32_t enabled) {
  SetEnabled(HKEY_LOCAL_MACHINE, u"System\\ActiveSync\\Engines\\{engine-1}\\Providers\\" + provider, enabled);
}

void PartnerProvider(const std::u16string& provider, uint32_t enabled) {
  SetEnabled(HKEY_CURRENT_USER, u"Software\\Microsoft\\ActiveSync\\Partners\\P1\\" + provider, enabled);
}

// Stores are added in order, and accounts are expected in that same order. The registry step, when
// set, runs after the stores exist and before the database is made.
struct AccountCase {
  const char* name;
  std::vector<std::u16string> stores;
  std::function<void()> registry;
  std::vector<std::u16string> accounts;
};

class AccountListTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<AccountCase> {};

TEST_P(AccountListTest, EveryStoreButSmsAndAnActiveSyncThatDoesNotSyncMail) {
  for (const auto& store : GetParam().stores) ASSERT_EQ(mapi::AddMessageStore(store), mapi::StoreChange::kDone);
  if (GetParam().registry) GetParam().registry();
  MailAccountDatabase database(nullptr);
  const auto result = database.Select(nullptr, nullptr);
  EXPECT_EQ(Names(*result), GetParam().accounts);
  // No account here carries an unread count: each reports -1, and asking for the item just past
  // the end gives null rather than failing.
  for (uint32_t i = 0; i < result->GetCount(); ++i) EXPECT_EQ(result->GetItem(i)->GetUnreadMessages(), -1);
  EXPECT_EQ(result->GetItem(result->GetCount()), nullptr);
}

const auto kSyncing = [] {
  EngineProvider(kMailProvider, 1);
  PartnerProvider(kMailProvider, 1);
};

// The name checks match case: "sms" is listed as an account, and "activesync" is listed without
// any registry. The provider key's case does not matter under the engine, where upper case still
// counts.
INSTANTIATE_TEST_SUITE_P(
    Stores, AccountListTest,
    ::testing::Values(
        AccountCase{"SmsOnly", {u"SMS"}, nullptr, {}},
        AccountCase{"Ordinary", {u"SMS", u"Work", u"Home"}, nullptr, {u"Work", u"Home"}},
        AccountCase{"SmsInAnotherCase", {u"sms"}, nullptr, {u"sms"}},
        AccountCase{"ActiveSyncInAnotherCase", {u"activesync"}, nullptr, {u"activesync"}},
        AccountCase{"ActiveSyncWithoutRegistry", {u"SMS", u"ActiveSync"}, nullptr, {}},
        AccountCase{"ActiveSyncSyncingMail", {u"ActiveSync", u"Work"}, kSyncing, {u"ActiveSync", u"Work"}},
        AccountCase{"ActiveSyncWithoutPartner", {u"ActiveSync"}, [] { EngineProvider(kMailProvider, 1); }, {}},
        AccountCase{"ActiveSyncPartnerDisabled",
                    {u"ActiveSync"},
                    [] {
                      EngineProvider(kMailProvider, 1);
                      PartnerProvider(kMailProvider, 0);
                    },
                    {}},
        AccountCase{"ActiveSyncEngineDisabled",
                    {u"ActiveSync"},
                    [] {
                      EngineProvider(kMailProvider, 0);
                      PartnerProvider(kMailProvider, 1);
                    },
                    {}},
        AccountCase{"ActiveSyncOtherProvider",
                    {u"ActiveSync"},
                    [] {
                      EngineProvider(u"{another}", 1);
                      PartnerProvider(u"{another}", 1);
                    },
                    {}},
        AccountCase{"ActiveSyncProviderInAnotherCase",
                    {u"ActiveSync"},
                    [] {
                      EngineProvider(u"{C6D47067-6E92-480E-B0FC-4BA82182FAC7}", 1);
                      PartnerProvider(kMailProvider, 1);
                    },
                    {u"ActiveSync"}}),
    [](const auto& info) { return std::string(info.param.name); });

using MailAccountDatabaseTest = velora::testing::DeviceTest;

TEST_F(MailAccountDatabaseTest, TwoSelectsGiveResultsOfTheirOwn) {
  ASSERT_EQ(mapi::AddMessageStore(u"Work", {}, u"IMAP4"), mapi::StoreChange::kDone);
  MailAccountDatabase database(nullptr);
  const auto first = database.Select(nullptr, nullptr);
  ASSERT_EQ(mapi::AddMessageStore(u"Home"), mapi::StoreChange::kDone);
  const auto second = database.Select(nullptr, nullptr);
  // The first result keeps its single account after Home is added and a second Select runs, so
  // each Select builds its own list. A store added without a transport reports ActiveSync, as Home
  // shows.
  EXPECT_EQ(Names(*first), std::vector<std::u16string>{u"Work"});
  EXPECT_EQ(Names(*second), (std::vector<std::u16string>{u"Work", u"Home"}));
  EXPECT_EQ(first->GetItem(0)->GetTransport(), u"IMAP4");
  EXPECT_EQ(second->GetItem(1)->GetTransport(), u"ActiveSync");
}

TEST_F(MailAccountDatabaseTest, AccountsAreNeverWrittenHere) {
  MailAccount account(u"Work", u"ActiveSync");
  MailAccountDatabase database(nullptr);
  // Insert, Delete and Update are refused the same way whether given an account or null.
  EXPECT_EQ(database.Insert(&account), DatabaseOperationResult::InvalidOperation);
  EXPECT_EQ(database.Delete(&account), DatabaseOperationResult::InvalidOperation);
  EXPECT_EQ(database.Update(nullptr), DatabaseOperationResult::InvalidOperation);
}

TEST_F(MailAccountDatabaseTest, WexIsLookedForInTheLastSelectAsWritten) {
  MailAccountDatabase database(nullptr);
  ASSERT_EQ(mapi::AddMessageStore(u"My Wex mail"), mapi::StoreChange::kDone);
  EXPECT_FALSE(database.IsWexMailAccountExist()) << "before any Select";
  database.Select(nullptr, nullptr);
  EXPECT_TRUE(database.IsWexMailAccountExist());
  ASSERT_EQ(mapi::RemoveMessageStore(u"My Wex mail"), mapi::StoreChange::kDone);
  // A store whose name holds "Wex" as written counts. After the stores change, the answer stays
  // that of the earlier Select; only the next Select, seeing just "wex", turns it false, so the
  // match is case-sensitive.
  ASSERT_EQ(mapi::AddMessageStore(u"wex"), mapi::StoreChange::kDone);
  EXPECT_TRUE(database.IsWexMailAccountExist()) << "until the next Select";
  database.Select(nullptr, nullptr);
  EXPECT_FALSE(database.IsWexMailAccountExist());
}

TEST_F(MailAccountDatabaseTest, EachStoreIsLogged) {
  velora::testing::LogCapture capture;
  ASSERT_EQ(mapi::AddMessageStore(u"Work"), mapi::StoreChange::kDone);
  // The captured lines cover both the constructor and the Select; the store's line names its
  // display name and its transport.
  MailAccountDatabase database(capture.Channel(u"Mail"));
  database.Select(nullptr, nullptr);
  std::vector<std::u16string> texts;
  for (const auto& line : capture.Lines()) texts.push_back(line.text);
  EXPECT_EQ(texts,
            (std::vector<std::u16string>{u"Initializing MAPI.",
                                         u"Logging into MAPI.",
                                         u"Getting table of MAPI tables.",
                                         u"Setting metatable columns.",
                                         u"Found new CEMAPI table - Name: Work Transport Provider: ActiveSync",
                                         u"End of CEMAPI table list."}));
}

// fail breaks something given the device root, heal undoes it before the checks, and line is the
// source line the exception must record.
struct FailureCase {
  const char* name;
  std::function<void(const std::filesystem::path& root)> fail;
  std::function<void()> heal;
  int32_t line;
};

class AccountFailureTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(AccountFailureTest, AFailureThrowsEmptiesTheListAndGivesTheInitialisationBack) {
  ASSERT_EQ(mapi::AddMessageStore(u"Wex"), mapi::StoreChange::kDone);
  MailAccountDatabase database(nullptr);
  database.Select(nullptr, nullptr);
  ASSERT_TRUE(database.IsWexMailAccountExist());
  GetParam().fail(device_.path());
  try {
    database.Select(nullptr, nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const Velora::Exception& e) {
    EXPECT_EQ(e.GetFunction(), u"Velora::database::MailAccountDatabase::PopulateAccounts");
    EXPECT_EQ(e.GetLine(), GetParam().line);
  }
  // Healing comes before the checks so that the logon answer below depends on whether MAPI is
  // still initialised, not on the injected failure.
  GetParam().heal();
  EXPECT_FALSE(database.IsWexMailAccountExist());
  std::unique_ptr<MapiSession> session;
  // MAPI_E_NOT_INITIALIZED shows that the failed Select gave back the initialisation it took.
  EXPECT_EQ(MAPILogonEx(session), MAPI_E_NOT_INITIALIZED);
}

INSTANTIATE_TEST_SUITE_P(Failures, AccountFailureTest,
                         ::testing::Values(FailureCase{"Logon",
                                                       [](const auto&) { mapi::SetLogonFailure(MAPI_E_LOGON_FAILED); },
                                                       [] { mapi::SetLogonFailure(S_OK); },
                                                       146},
                                           FailureCase{"StoresTable",
                                                       [](const std::filesystem::path& root) {
                                                         // The messages database and its SQLite write-ahead
                                                         // and shared-memory files are removed, and a
                                                         // directory takes the database's name, so the stores
                                                         // table cannot be opened.
                                                         std::filesystem::remove(root / "messages.db");
                                                         std::filesystem::remove(root / "messages.db-wal");
                                                         std::filesystem::remove(root / "messages.db-shm");
                                                         std::filesystem::create_directory(root / "messages.db");
                                                       },
                                                       [] {},
                                                       151}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
