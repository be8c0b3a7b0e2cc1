// The ready-made accounts: the names they are given, the documents that
// make them, what the record keeps, and where the password goes.
#include "services/messaging/pellam_mail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"
#include "platform/ce/time/clock.h"
#include "platform/mapi/email_config.h"
#include "platform/mapi/message_stores.h"
#include "services/messaging/provisioning_document.h"
#include "tests/support/device_fixture.h"
#include "tests/support/files_holding.h"

namespace {

using Velora::database::MailProvider;
using Velora::database::TPellamMail;

// The per-user key where each provider's account name is recorded, in a value named after the
// provider. Record reads it, and some tests seed it first.
constexpr char16_t kRecordKey[] = u"Software\\Zeq\\Velora\\MailAccounts";

// Writes the provider's incoming server, outgoing server and mail domain under a key named by one
// character, u'0' + number, so number must be 0 to 9. A failed ASSERT here returns only from this
// helper, not from the test that called it.
void SeedProvider(int number, const char16_t* in, const char16_t* out, const char16_t* domain) {
  const std::u16string key = u"Software\\Velora\\Device\\MailProviders\\" + std::u16string(1, u'0' + number);
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, key.c_str(), u"InServer", in), S_OK);
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, key.c_str(), u"OutServer", out), S_OK);
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, key.c_str(), u"Domain", domain), S_OK);
}

std::string Record(const char16_t* provider) {
  std::u16string value;
  if (FAILED(ce::RegistryReadString(HKEY_CURRENT_USER, kRecordKey, provider, &value))) return "<none>";
  return ce::Utf16ToUtf8(value);
}

// Display names of all message stores, in the order ReadMessageStores gives them. The tests expect
// a new store to come last.
std::vector<std::u16string> StoreNames() {
  std::vector<std::u16string> names;
  const auto rows = mapi::ReadMessageStores().value();
  for (const auto& row : rows) names.push_back(row.displayName);
  return names;
}

std::string Utf8(const Velora::string& text) { return ce::Utf16ToUtf8(text.view()); }

// Casts any int, including numbers no MailProvider names such as 5 and -1, so tests can pass
// providers that are out of range.
MailProvider Provider(int number) { return static_cast<MailProvider>(number); }

// A device with the SMS store, the providers' hosts and domains, and a clock
// that moves only as the code waits.
class PellamMailTest : public velora::testing::DeviceTest {
 protected:
  // The SMS store goes in first, so every expected store list starts with "SMS". Providers 0 and 1
  // share servers but not domains. That is why Gmail's address ends in mail.example.invalid and
  // Pellam's in op.example.invalid.
  void SetUp() override {
    ASSERT_EQ(mapi::AddMessageStore(u"SMS"), mapi::StoreChange::kDone);
    SeedProvider(0, u"imap.example.invalid", u"smtp.example.invalid", u"mail.example.invalid");
    SeedProvider(1, u"imap.example.invalid", u"smtp.example.invalid", u"other.example.invalid");
    SeedProvider(2, u"pop.op.example.invalid", u"smtp.op.example.invalid", u"op.example.invalid");
    SeedProvider(3, u"pop.es.example.invalid", u"smtp.es.example.invalid", u"es.example.invalid");
  }

  // Declared before mail_, so the clock is built before the mail object and destroyed after it.
  ce::FakeClock clock_;
  TPellamMail mail_;
};

std::string Setting(const std::u16string& store, const std::u16string& name) {
  const auto settings = mapi::ReadEmailAccountSettings(store).value_or(std::vector<mapi::EmailAccountParm>{});
  for (const auto& parm : settings) {
    if (parm.name == name) return ce::Utf16ToUtf8(parm.value);
  }
  return "<none>";
}

// name becomes the test name through the lambda in INSTANTIATE_TEST_SUITE_P.
struct ValuesCase {
  const char* name;
  std::u16string user;
  std::u16string password;
};

class ProvisioningValuesTest : public PellamMailTest, public ::testing::WithParamInterface<ValuesCase> {};

// Whatever the user types arrives as typed, and the servers stay the
// provider's.
TEST_P(ProvisioningValuesTest, ArriveAsTypedAndLeaveTheServersAlone) {
  const ValuesCase& values = GetParam();
  const Velora::string name = mail_.CreateAccount(MailProvider::Gmail, values.user.c_str(), values.password.c_str());
  ASSERT_EQ(Utf8(name), "Gmail");
  // The address is the user text as typed, plus "@" and provider 0's seeded domain. An empty user
  // gives "@mail.example.invalid".
  const std::string address = ce::Utf16ToUtf8(values.user) + "@mail.example.invalid";
  EXPECT_EQ(Setting(u"Gmail", u"AUTHNAME"), address);
  EXPECT_EQ(Setting(u"Gmail", u"REPLYADDR"), address);
  // The seeded hosts come back with ports added. The rows whose passwords hold parm markup must
  // not change these values.
  EXPECT_EQ(Setting(u"Gmail", u"INSERVER"), "imap.example.invalid:993");
  EXPECT_EQ(Setting(u"Gmail", u"OUTSERVER"), "smtp.example.invalid:465");
  EXPECT_EQ(Setting(u"Gmail", u"TAGPROPS/8128000B"), "1");
  // The password is checked through the stored secret, not through the account settings.
  EXPECT_TRUE(mapi::EmailAccountSecretIs(u"Gmail", values.password));
  EXPECT_EQ(Utf8(mail_.GetEmailAddress(MailProvider::Gmail)), address);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ProvisioningValuesTest,
    ::testing::Values(ValuesCase{"Plain", u"ann", u"secret"}, ValuesCase{"MarkupCharacters", u"a'n\"n<&>", u"'\"<&"},
                      ValuesCase{"QuoteParmInjection", u"ann", u"x'/><parm name='INSERVER' value='evil.example"},
                      ValuesCase{"DoubleQuoteInjection", u"ann", u"x\"/><parm name=\"INSERVER\" value=\"evil"},
                      ValuesCase{"LineBreaksAndTabs", u"ann", u"a\tb\nc\r\nd  "}, ValuesCase{"Empty", u"", u""},
                      ValuesCase{"BeyondLatin", u"jürgen", u"密码\U0001F511"}),
    [](const ::testing::TestParamInfo<ValuesCase>& info) { return std::string(info.param.name); });

// stores are added before the account is made. chosen is the name CreateAccount must give, and ""
// means no account was made and no store was added.
struct NameCase {
  const char* name;
  std::vector<std::u16string> stores;  // besides "SMS"
  int provider;
  std::string chosen;
};

class AccountNameTest : public PellamMailTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(AccountNameTest, IsTheFirstNameNoAccountHas) {
  for (const auto& store : GetParam().stores) ASSERT_EQ(mapi::AddMessageStore(store), mapi::StoreChange::kDone);
  const auto before = StoreNames();
  EXPECT_EQ(Utf8(mail_.CreateAccount(Provider(GetParam().provider), u"ann", u"pw")), GetParam().chosen);
  // A success adds exactly one store, the chosen name, after the existing ones. A failure leaves
  // the list unchanged.
  auto expected = before;
  if (!GetParam().chosen.empty()) expected.push_back(ce::Utf8ToUtf16(GetParam().chosen));
  EXPECT_EQ(StoreNames(), expected);
}

// "GMAIL" plus "gmail 0" to "gmail 9", eleven names in all. They differ only in case from the
// names tried, so every candidate counts as taken.
std::vector<std::u16string> TakenGmailNames() {
  std::vector<std::u16string> names = {u"GMAIL"};
  for (char16_t digit = u'0'; digit <= u'9'; ++digit) names.push_back(u"gmail " + std::u16string(1, digit));
  return names;
}

// The base name is tried first, then the base with " 0" to " 9". The first name no store has,
// compared without case, wins. With "Gmail" and "GMAIL 0" taken, "Gmail 1" is chosen. Provider 1
// has its own base, "Google Mail", which is free.
INSTANTIATE_TEST_SUITE_P(
    Names, AccountNameTest,
    ::testing::Values(NameCase{"Free", {}, 0, "Gmail"}, NameCase{"BaseTakenInOtherCase", {u"gmail"}, 0, "Gmail 0"},
                      NameCase{"FirstNumbersTaken", {u"Gmail", u"GMAIL 0"}, 0, "Gmail 1"},
                      NameCase{"AllTenTaken", TakenGmailNames(), 0, ""},
                      NameCase{"OtherNameOfTheProvider", {u"Gmail"}, 1, "Google Mail"},
                      NameCase{"OperatorsSpanishEdition", {u"Correo Pellam"}, 3, "Correo Pellam 0"},
                      NameCase{"NumberAboveTheProviders", {}, 5, ""}, NameCase{"NegativeNumber", {}, -1, ""}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// Seeding the record shows that a failed creation keeps the old record. Because no file under the
// device path holds the address, no account data was written.
TEST_F(PellamMailTest, AllTenNamesTakenProcessesNothingAndKeepsTheRecord) {
  for (const auto& store : TakenGmailNames()) ASSERT_EQ(mapi::AddMessageStore(store), mapi::StoreChange::kDone);
  ASSERT_EQ(RegistrySetString(HKEY_CURRENT_USER, kRecordKey, u"Gmail", u"GMAIL"), S_OK);
  EXPECT_EQ(Utf8(mail_.CreateAccount(MailProvider::Gmail, u"ann", u"pw")), "");
  EXPECT_EQ(Record(u"Gmail"), "GMAIL");
  EXPECT_TRUE(velora::testing::FilesHolding(device_.path(), u"ann@mail.example.invalid").empty());
}

// The password's length counts as escaped: the document has room for what
// fills it exactly, not for one unit more.
TEST_F(PellamMailTest, ADocumentBeyondItsLimitIsNotProcessed) {
  const auto settings = Velora::database::ProviderSettings(MailProvider::Gmail).value();
  // The document built with an empty password. Its size left over up to kProvisioningDocumentLimit
  // is the room a password can fill.
  const size_t base = Velora::database::CreationDocument(settings, u"Gmail", u"ann", u"").size();
  const size_t room = Velora::database::kProvisioningDocumentLimit - base;
  struct Case {
    std::u16string password;
    std::string chosen;
  };
  // With room at 100, 100 'a's fit and 101 do not. Likewise 21 '&'s, which are fewer than 100
  // units as typed, do not fit once each counts as five: 105 in all.
  const Case cases[] = {{std::u16string(room, u'a'), "Gmail"},
                        {std::u16string(room + 1, u'a'), ""},
                        {std::u16string(room / 5 + 1, u'&'), ""}};
  // The record is seeded to "", so a failed case reads back "" to match its chosen name.
  // DeleteAccount also clears it to "", so every pass of the loop starts alike.
  ASSERT_EQ(RegistrySetString(HKEY_CURRENT_USER, kRecordKey, u"Gmail", u""), S_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password.size());
    EXPECT_EQ(Utf8(mail_.CreateAccount(MailProvider::Gmail, u"ann", c.password.c_str())), c.chosen);
    EXPECT_EQ(Record(u"Gmail"), c.chosen);
    mail_.DeleteAccount(MailProvider::Gmail);
    ASSERT_EQ(StoreNames(), std::vector<std::u16string>{u"SMS"});
  }
}

TEST_F(PellamMailTest, AnAccountThatDidNotAppearAnswersNothing) {
  // A control character cannot stand in a provisioning document: the
  // configuration service refuses it.
  EXPECT_EQ(Utf8(mail_.CreateAccount(MailProvider::Pellam, u"ann", u"p\x01w")), "");
  // A failed creation with no earlier record writes none.
  EXPECT_EQ(Record(u"Pellam"), "<none>");
  EXPECT_EQ(StoreNames(), std::vector<std::u16string>{u"SMS"});
}

struct LookupCase {
  const char* name;
  // A pointer to a lookup member, called as (mail_.*lookup)(provider) so both lookups share one
  // test.
  Velora::string (TPellamMail::*lookup)(MailProvider);
  std::string found;
};

class RecordedAccountTest : public PellamMailTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(RecordedAccountTest, AnswersWhileTheAccountIsThereThenClearsTheRecord) {
  ASSERT_EQ(Utf8(mail_.CreateAccount(MailProvider::Pellam, u"ann", u"pw")), "Correo Pellam");
  EXPECT_EQ(Record(u"Pellam"), "Correo Pellam");
  EXPECT_EQ(Utf8((mail_.*GetParam().lookup)(MailProvider::Pellam)), GetParam().found);
  EXPECT_EQ(Utf8((mail_.*GetParam().lookup)(MailProvider::Gmail)), "");
  // The user removes the account in the settings.
  ASSERT_EQ(mapi::RemoveMessageStore(u"Correo Pellam"), mapi::StoreChange::kDone);
  EXPECT_EQ(Utf8((mail_.*GetParam().lookup)(MailProvider::Pellam)), "");
  EXPECT_EQ(Record(u"Pellam"), "");
  // An out-of-range provider answers "" too.
  EXPECT_EQ(Utf8((mail_.*GetParam().lookup)(Provider(5))), "");
}

INSTANTIATE_TEST_SUITE_P(
    Lookups, RecordedAccountTest,
    ::testing::Values(LookupCase{"DisplayName", &TPellamMail::GetDisplayName, "Correo Pellam"},
                      LookupCase{"EmailAddress", &TPellamMail::GetEmailAddress, "ann@op.example.invalid"}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

TEST_F(PellamMailTest, DeletingRemovesOnlyTheProvidersOwnAccount) {
  // No store is named "Correo Pellam" yet, so the base name is chosen with no number.
  ASSERT_EQ(Utf8(mail_.CreateAccount(MailProvider::Pellam_es, u"ann", u"pw")), "Correo Pellam");
  // A number outside the providers once fell back to this provider's
  // account: now it removes nothing.
  EXPECT_TRUE(mail_.DeleteAccount(Provider(5)));
  // Pellam and Pellam_es keep separate records, so deleting Pellam leaves Pellam_es's store in
  // place. DeleteAccount answers true even when it removes nothing, as the out-of-range and
  // repeated deletes show.
  EXPECT_TRUE(mail_.DeleteAccount(MailProvider::Pellam));
  EXPECT_EQ(StoreNames(), (std::vector<std::u16string>{u"SMS", u"Correo Pellam"}));
  EXPECT_EQ(Record(u"Pellam_es"), "Correo Pellam");
  EXPECT_TRUE(mail_.DeleteAccount(MailProvider::Pellam_es));
  EXPECT_EQ(StoreNames(), std::vector<std::u16string>{u"SMS"});
  EXPECT_EQ(Record(u"Pellam_es"), "");
  EXPECT_TRUE(mail_.DeleteAccount(MailProvider::Pellam_es));
}

// The password reaches no debug line and no file but the credentials file,
// while the debug lines do name the account and its address.
TEST_F(PellamMailTest, ThePasswordStaysInMemoryAndTheCredentialsFile) {
  // The password mixes quotes, markup and parm text. Any fragment of it found in the debug text or
  // a file would show where it leaked.
  const std::u16string password = u"'\"<&x'/><parm name='INSERVER' value='evil.example";
  ce::DebugOutputCapture debug(true);
  ASSERT_EQ(Utf8(mail_.CreateAccount(MailProvider::Gmail, u"ann", password.c_str())), "Gmail");
  EXPECT_EQ(Utf8(mail_.GetEmailAddress(MailProvider::Gmail)), "ann@mail.example.invalid");
  const std::u16string lines = debug.Text();
  // The debug text does name the account and its address, each on a line ending in "\r\n".
  EXPECT_NE(lines.find(u"[Account Created] Gmail\r\n"), std::u16string::npos);
  EXPECT_NE(lines.find(u"email address=ann@mail.example.invalid\r\n"), std::u16string::npos);
  EXPECT_EQ(lines.find(u"'\"<&x"), std::u16string::npos);
  // FilesHolding lists the files under the device path that contain the password. Only the
  // credentials file may appear.
  EXPECT_EQ(velora::testing::FilesHolding(device_.path(), password), std::vector<std::string>{"credentials.db"});
  EXPECT_EQ(Setting(u"Gmail", u"INSERVER"), "imap.example.invalid:993");
}

}  // namespace
