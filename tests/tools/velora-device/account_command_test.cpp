// velora-device account as a process of its own on a temporary device root:
// a provisioned account's settings, its secret checked but never shown, and
// the account removed as the user removes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/text.h"
#include "platform/mapi/email_config.h"
#include "tests/support/files_holding.h"
#include "tests/tools/velora-device/device_command_fixture.h"

namespace {

using velora::testing::ProcessResult;

// Each of the four characters (apostrophe, double quote, less-than, ampersand) must be escaped in
// XML. The provisioning document carries them as the entities &apos;&quot;&lt;&amp;, so a match in
// check-secret shows the stored secret is the decoded text. The removal test also searches for it.
constexpr char kSecret[] = "'\"<&";

// Two stores are added through the tool first, then the Work account is provisioned in the test's
// own process. Home has an address but no provisioned settings, so it lists but cannot be shown or
// checked.
class AccountCommandTest : public velora::testing::DeviceCommandTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(Run({"store", "add", "SMS"}).exitCode, 0);
    ASSERT_EQ(Run({"store", "add", "Home", "--address", "me@home.example"}).exitCode, 0);
    const std::u16string document =
        u"<wap-provisioningdoc><characteristic type='EMAIL2'>"
        u"<characteristic type='{11111111-2222-3333-4444-555555555555}'>"
        u"<parm name='SERVICENAME' value='Work'/><parm name='SERVICETYPE' value='POP3'/>"
        u"<parm name='INSERVER' value='pop.example.invalid'/><parm name='OUTSERVER' value='smtp.example.invalid'/>"
        u"<parm name='AUTHNAME' value='ann@example.invalid'/><parm name='AUTHSECRET' value='&apos;&quot;&lt;&amp;'/>"
        u"<parm name='REPLYADDR' value='ann@example.invalid'/></characteristic></characteristic>"
        u"</wap-provisioningdoc>";
    // CFGFLAG_PROCESS applies the document, so the EMAIL2 characteristic becomes Work's settings
    // and secret before any case runs.
    ASSERT_EQ(ProcessEmailConfigXML(document.c_str(), CFGFLAG_PROCESS), S_OK);
  }
};

struct AccountCase {
  const char* name;
  std::vector<std::string> words;
  int exitCode;
  std::string out;
};

class AccountWordsTest : public AccountCommandTest, public ::testing::WithParamInterface<AccountCase> {};

TEST_P(AccountWordsTest, AnswerAsTheAccountsAre) {
  const ProcessResult result = Run(GetParam().words);
  EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
  EXPECT_EQ(result.out, GetParam().out);
}

// List leaves out the SMS store, which was added without an address. Show prints the provisioned
// parms in document order but leaves out SERVICENAME and AUTHSECRET. Names match case by case, so
// WORK fails with 1. A secret of only the first three characters fails, as a prefix is no match.
// Exit 1 is a failed lookup or check, and 2 is wrong words.
INSTANTIATE_TEST_SUITE_P(
    Words, AccountWordsTest,
    ::testing::Values(AccountCase{"List", {"account", "list"}, 0, "Home\tme@home.example\nWork\tann@example.invalid\n"},
                      AccountCase{"Show",
                                  {"account", "show", "Work"},
                                  0,
                                  "SERVICETYPE\tPOP3\nINSERVER\tpop.example.invalid\nOUTSERVER\tsmtp.example.invalid\n"
                                  "AUTHNAME\tann@example.invalid\nREPLYADDR\tann@example.invalid\n"},
                      AccountCase{"ShowOtherCase", {"account", "show", "WORK"}, 1, ""},
                      AccountCase{"ShowUnprovisioned", {"account", "show", "Home"}, 1, ""},
                      AccountCase{"SecretMatches", {"account", "check-secret", "Work", kSecret}, 0, ""},
                      AccountCase{"SecretPrefix", {"account", "check-secret", "Work", "'\"<"}, 1, ""},
                      AccountCase{"SecretOfUnprovisioned", {"account", "check-secret", "Home", ""}, 1, ""},
                      AccountCase{"RemoveNobody", {"account", "remove", "Nobody"}, 1, ""},
                      AccountCase{"ShowWithoutName", {"account", "show"}, 2, ""},
                      AccountCase{"CheckWithoutText", {"account", "check-secret", "Work"}, 2, ""},
                      AccountCase{"UnknownWord", {"account", "add", "Work"}, 2, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// After removal, Work is gone from every command. FilesHolding scans the whole device root for the
// secret in UTF-16, so no file keeps a copy of it.
TEST_F(AccountCommandTest, RemovingTakesTheSettingsAndTheSecretAlong) {
  const ProcessResult removed = Run({"account", "remove", "Work"});
  ASSERT_EQ(removed.exitCode, 0) << removed.err;
  EXPECT_EQ(Run({"account", "list"}).out, "Home\tme@home.example\n");
  EXPECT_EQ(Run({"account", "show", "Work"}).exitCode, 1);
  EXPECT_EQ(Run({"account", "check-secret", "Work", kSecret}).exitCode, 1);
  EXPECT_TRUE(velora::testing::FilesHolding(device_.path(), ce::Utf8ToUtf16(kSecret)).empty());
}

}  // namespace
