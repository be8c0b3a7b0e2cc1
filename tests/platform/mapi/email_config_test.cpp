// The configuration service of e-mail accounts: which documents it takes,
// what it keeps of them and where, and that a refused document leaves the
// phone as it was.
#include "platform/mapi/email_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/text.h"
#include "platform/mapi/mail_credentials.h"
#include "platform/mapi/message_stores.h"
#include "platform/mapi/messages_db.h"
#include "platform/mapi/property_values.h"
#include "tests/support/device_fixture.h"
#include "tests/support/files_holding.h"

namespace {

constexpr char kWork[] = "{11111111-2222-3333-4444-555555555555}";
constexpr char kHome[] = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";

// Values go in raw between single quotes, so a caller must pass text already escaped for XML. An
// unescaped quote would end the attribute early, which is what the InjectedParm case does on
// purpose.
std::string Parm(const std::string& name, const std::string& value) {
  return "<parm name='" + name + "' value='" + value + "'/>";
}

// An account characteristic with the settings every account needs and the
// extra parms given.
std::string Account(const std::string& identifier, const std::string& name, const std::string& extra = "") {
  return "<characteristic type='" + identifier + "'>" + Parm("SERVICENAME", name) + Parm("SERVICETYPE", "IMAP4") +
         Parm("INSERVER", "in.example.invalid:993") + Parm("REPLYADDR", "me@example.invalid") + extra +
         "</characteristic>";
}

std::string Email(const std::string& inside) {
  return "<wap-provisioningdoc><characteristic type='EMAIL2'>" + inside + "</characteristic></wap-provisioningdoc>";
}

// The document is converted to UTF-16 because the service takes a wide string; the temporary lives
// until the end of the full expression, so c_str stays valid through the call.
HRESULT Process(const std::string& document) {
  return ProcessEmailConfigXML(ce::Utf8ToUtf16(document).c_str(), CFGFLAG_PROCESS);
}

// "NAME<TAB>ADDRESS<TAB>TRANSPORT" of every store, in the order they came.
std::vector<std::string> Stores() {
  std::vector<std::string> stores;
  const auto rows = mapi::ReadMessageStores().value();
  for (const auto& row : rows) {
    stores.push_back(ce::Utf16ToUtf8(row.displayName + u"\t" + row.address + u"\t" + row.transport));
  }
  return stores;
}

std::string Setting(const std::u16string& store, const std::u16string& name) {
  const auto settings = mapi::ReadEmailAccountSettings(store);
  if (!settings) return "<no account>";
  for (const auto& parm : *settings) {
    if (parm.name == name) return ce::Utf16ToUtf8(parm.value);
  }
  return "<none>";
}

class EmailConfigTest : public velora::testing::DeviceTest {
 protected:
  // Every test starts with the SMS store present, so each expected list begins with its row and
  // NameOfAnotherStore has a name to collide with.
  void SetUp() override { ASSERT_EQ(mapi::AddMessageStore(u"SMS"), mapi::StoreChange::kDone); }
};

// One document run through the service, the result it must give, and the store rows it must leave
// besides SMS; an empty list means the phone is as it was.
struct DocumentCase {
  const char* name;
  std::string document;
  HRESULT result;
  std::vector<std::string> stores;  // besides "SMS"
};

class EmailDocumentTest : public EmailConfigTest, public ::testing::WithParamInterface<DocumentCase> {};

TEST_P(EmailDocumentTest, TakesTheDocumentWholeOrLeavesThePhoneAsItWas) {
  EXPECT_EQ(Process(GetParam().document), GetParam().result);
  // The SMS store has no address, hence the empty middle field.
  std::vector<std::string> expected = {"SMS\t\tSMS"};
  expected.insert(expected.end(), GetParam().stores.begin(), GetParam().stores.end());
  EXPECT_EQ(Stores(), expected);
}

// The row that an Account(kWork, "Work") document leaves.
const std::string kMade = "Work\tme@example.invalid\tIMAP4";

// Refusals split by kind. Malformed or foreign XML, including a DOCTYPE, gives CONFIG_E_BAD_XML. A
// characteristic other than EMAIL2, or an identifier that is not a GUID, gives
// CONFIG_E_UNKNOWN_CHARACTERISTIC. A parm name unknown to the account or to TAGPROPS gives
// CONFIG_E_UNKNOWN_PARM. A bad, missing or repeated value gives CONFIG_E_BAD_PARM_VALUE. LINGER is
// accepted in an account elsewhere, so it fails here only inside TAGPROPS or without a value.
// SecondAccountRefused shows that a good account is not kept when a later one fails.
INSTANTIATE_TEST_SUITE_P(
    Documents, EmailDocumentTest,
    ::testing::Values(
        DocumentCase{"Good", Email(Account(kWork, "Work", Parm("AUTHSECRET", "pw"))), S_OK, {kMade}},
        DocumentCase{"TwoAccountsAtOnce",
                     Email(Account(kWork, "Work") + Account(kHome, "Home")),
                     S_OK,
                     {kMade, "Home\tme@example.invalid\tIMAP4"}},
        DocumentCase{"EscapedName",
                     Email(Account(kWork, "A &amp; &lt;B&gt; &apos;C&apos; &quot;D&quot;")),
                     S_OK,
                     {"A & <B> 'C' \"D\"\tme@example.invalid\tIMAP4"}},
        DocumentCase{"TagProps",
                     Email(Account(kWork, "Work",
                                   "<characteristic type='TAGPROPS'>\t" + Parm("8128000B", "1") + "\t" +
                                       Parm("812C000B", "1") + "</characteristic>")),
                     S_OK,
                     {kMade}},
        // A value that left its quotes shows as a second parm of a name.
        DocumentCase{"InjectedParm",
                     Email(Account(kWork, "Work", Parm("AUTHSECRET", "x") + Parm("INSERVER", "evil.example"))),
                     CONFIG_E_BAD_PARM_VALUE,
                     {}},
        DocumentCase{"SecretTwice",
                     Email(Account(kWork, "Work", Parm("AUTHSECRET", "x") + Parm("AUTHSECRET", "y"))),
                     CONFIG_E_BAD_PARM_VALUE,
                     {}},
        DocumentCase{"Unclosed", "<wap-provisioningdoc><characteristic type='EMAIL2'>", CONFIG_E_BAD_XML, {}},
        DocumentCase{"Empty", "", CONFIG_E_BAD_XML, {}},
        DocumentCase{"OtherRoot", "<provisioning>" + Account(kWork, "Work") + "</provisioning>", CONFIG_E_BAD_XML, {}},
        DocumentCase{"DocumentType",
                     "<!DOCTYPE wap-provisioningdoc [<!ENTITY n 'Work'>]>" + Email(Account(kWork, "&n;")),
                     CONFIG_E_BAD_XML,
                     {}},
        DocumentCase{"TextBetweenAccounts", Email("words" + Account(kWork, "Work")), CONFIG_E_BAD_XML, {}},
        DocumentCase{"OtherCharacteristic",
                     "<wap-provisioningdoc><characteristic type='Sync'><characteristic type='Connection'>" +
                         Parm("Server", "x") + "</characteristic></characteristic></wap-provisioningdoc>",
                     CONFIG_E_UNKNOWN_CHARACTERISTIC,
                     {}},
        DocumentCase{"EmailBesideAnother",
                     "<wap-provisioningdoc><characteristic type='EMAIL2'>" + Account(kWork, "Work") +
                         "</characteristic><characteristic type='Sync'/></wap-provisioningdoc>",
                     CONFIG_E_UNKNOWN_CHARACTERISTIC,
                     {}},
        DocumentCase{"IdentifierNotAGuid", Email(Account("{work}", "Work")), CONFIG_E_UNKNOWN_CHARACTERISTIC, {}},
        DocumentCase{"UnknownParm", Email(Account(kWork, "Work", Parm("DOMAIN", "x"))), CONFIG_E_UNKNOWN_PARM, {}},
        DocumentCase{"TagPropsNotATag",
                     Email(Account(kWork, "Work",
                                   "<characteristic type='TAGPROPS'>" + Parm("LINGER", "1") + "</characteristic>")),
                     CONFIG_E_UNKNOWN_PARM,
                     {}},
        DocumentCase{"NoDisplayName", Email(Account(kWork, "")), CONFIG_E_BAD_PARM_VALUE, {}},
        DocumentCase{"OtherServiceType",
                     Email("<characteristic type='" + std::string(kWork) + "'>" + Parm("SERVICENAME", "Work") +
                           Parm("SERVICETYPE", "EXCHANGE") + "</characteristic>"),
                     CONFIG_E_BAD_PARM_VALUE,
                     {}},
        DocumentCase{
            "ParmWithoutValue", Email(Account(kWork, "Work", "<parm name='LINGER'/>")), CONFIG_E_BAD_PARM_VALUE, {}},
        // The first account is good; the second spoils the whole document.
        DocumentCase{"SecondAccountRefused",
                     Email(Account(kWork, "Work") + Account(kHome, "Home", Parm("DOMAIN", "x"))),
                     CONFIG_E_UNKNOWN_PARM,
                     {}},
        DocumentCase{"NameOfAnotherStore", Email(Account(kWork, "SMS")), HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS), {}},
        DocumentCase{"RemovingNoAccount",
                     Email("<nocharacteristic type=\"" + std::string(kWork) + "\"></nocharacteristic>"),
                     MAPI_E_NOT_FOUND,
                     {}}),
    [](const ::testing::TestParamInfo<DocumentCase>& info) { return std::string(info.param.name); });

// Any flag other than CFGFLAG_PROCESS (here 0) is refused with E_INVALIDARG, and so is a null
// document; neither leaves a store behind.
TEST_F(EmailConfigTest, OnlyTheProcessFlagIsTaken) {
  EXPECT_EQ(ProcessEmailConfigXML(ce::Utf8ToUtf16(Email(Account(kWork, "Work"))).c_str(), 0), E_INVALIDARG);
  EXPECT_EQ(ProcessEmailConfigXML(nullptr, CFGFLAG_PROCESS), E_INVALIDARG);
  EXPECT_EQ(Stores(), std::vector<std::string>{"SMS\t\tSMS"});
}

// A secret holding every character XML escapes, and a quote-breaking try at
// the incoming server, arrive as they were written and nowhere but in the
// credentials file, which is its user's alone.
TEST_F(EmailConfigTest, KeepsTheSecretAsWrittenOnlyInTheCredentialsFile) {
  // The raw secret, as the service must keep it; it even holds text that would read as an INSERVER
  // parm if it slipped out of its quotes.
  const std::u16string secret = u"'\"<&>x'/><parm name='INSERVER' value='evil.example";
  // The same secret escaped for XML. With no raw quote left, the parser sees a single AUTHSECRET
  // value, so INSERVER below keeps the value that Account wrote.
  const std::string escaped =
      "&apos;&quot;&lt;&amp;&gt;x&apos;/&gt;&lt;parm name=&apos;INSERVER&apos; "
      "value=&apos;evil.example";
  ASSERT_EQ(Process(Email(Account(kWork, "Work", Parm("AUTHNAME", "me") + Parm("AUTHSECRET", escaped)))), S_OK);
  EXPECT_EQ(Setting(u"Work", u"INSERVER"), "in.example.invalid:993");
  EXPECT_EQ(Setting(u"Work", u"AUTHNAME"), "me");
  // The secret is absent from the readable settings, though AUTHNAME beside it is there.
  EXPECT_EQ(Setting(u"Work", u"AUTHSECRET"), "<none>");
  EXPECT_TRUE(mapi::EmailAccountSecretIs(u"Work", secret));
  // The match is exact: the part before the fake parm is not enough, and the store name "work"
  // differs from "Work" by case.
  EXPECT_FALSE(mapi::EmailAccountSecretIs(u"Work", u"'\"<&>x"));
  EXPECT_FALSE(mapi::EmailAccountSecretIs(u"work", secret));
  // Of all files under the device root, only credentials.db may hold the raw secret, and its mode
  // 0600 leaves it to its owner.
  EXPECT_EQ(velora::testing::FilesHolding(device_.path(), secret), std::vector<std::string>{"credentials.db"});
  EXPECT_EQ(velora::testing::ModeOf(mapi::CredentialsFile()), "0600");
}

TEST_F(EmailConfigTest, ProvisioningAnIdentifierAgainResetsItsAccount) {
  // The first provisioning of kWork carries a secret and LINGER, and the third document repeats
  // neither.
  ASSERT_EQ(Process(Email(Account(kWork, "Work", Parm("AUTHSECRET", "old-secret-7731") + Parm("LINGER", "30")))), S_OK);
  // Home is provisioned between the two so that the stores list shows where the reset account ends
  // up.
  ASSERT_EQ(Process(Email(Account(kHome, "Home"))), S_OK);
  ASSERT_EQ(Process(Email("<characteristic type='" + std::string(kWork) + "'>" + Parm("SERVICENAME", "Work 2") +
                          Parm("SERVICETYPE", "POP3") + Parm("REPLYADDR", "two@example.invalid") +
                          Parm("AUTHSECRET", "new") + "</characteristic>")),
            S_OK);
  // The reset account keeps its place before Home under its new name, address and transport,
  // rather than being added after it.
  EXPECT_EQ(
      Stores(),
      (std::vector<std::string>{"SMS\t\tSMS", "Work 2\ttwo@example.invalid\tPOP3", "Home\tme@example.invalid\tIMAP4"}));
  // Nothing of the earlier settings carries over: LINGER is gone, the old name has no account, and
  // the old secret is in no file.
  EXPECT_EQ(Setting(u"Work 2", u"LINGER"), "<none>");
  EXPECT_EQ(Setting(u"Work", u"LINGER"), "<no account>");
  EXPECT_TRUE(mapi::EmailAccountSecretIs(u"Work 2", u"new"));
  EXPECT_TRUE(velora::testing::FilesHolding(device_.path(), u"old-secret-7731").empty());
}

struct RemovalCase {
  const char* name;
  bool byDocument;  // else as the store is deleted by any other way
};

class EmailRemovalTest : public EmailConfigTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(EmailRemovalTest, TheAccountGoesWithItsSettingsAndSecret) {
  // The secret is distinctive, so the file scan below finds nothing else by chance.
  ASSERT_EQ(Process(Email(Account(kWork, "Work", Parm("AUTHSECRET", "s3cret-words")))), S_OK);
  if (GetParam().byDocument) {
    EXPECT_EQ(Process(Email("<nocharacteristic type=\"" + std::string(kWork) + "\"></nocharacteristic>")), S_OK);
  } else {
    // Deleting the store by another path must clear the account exactly as the nocharacteristic
    // document does.
    EXPECT_EQ(mapi::RemoveMessageStore(u"Work"), mapi::StoreChange::kDone);
  }
  EXPECT_EQ(Stores(), std::vector<std::string>{"SMS\t\tSMS"});
  EXPECT_EQ(Setting(u"Work", u"INSERVER"), "<no account>");
  EXPECT_TRUE(velora::testing::FilesHolding(device_.path(), u"s3cret-words").empty());
  // The identifier is free again: provisioning it makes a new account.
  EXPECT_EQ(Process(Email(Account(kWork, "Work"))), S_OK);
  // The new account has no secret of its own, so false here shows the old one did not come back
  // with the identifier.
  EXPECT_FALSE(mapi::EmailAccountSecretIs(u"Work", u"s3cret-words"));
}

INSTANTIATE_TEST_SUITE_P(Ways, EmailRemovalTest,
                         ::testing::Values(RemovalCase{"ByDocument", true}, RemovalCase{"ByStoreDeletion", false}),
                         [](const ::testing::TestParamInfo<RemovalCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
