// The sample's accounts page with the shell and the device tool as separate
// processes: an account set up from the page with a password that holds
// markup and a quote break, seen from the device tool, and the password in
// no log sink and no file of the device root but the credentials file.
#include <signal.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ce/text.h"
#include "tests/application/program/program_fixture.h"
#include "tests/support/files_holding.h"
#include "tests/support/test_deadline.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::RunProgram;

constexpr char kHome[] = "Navigate in complete: Velora://home.page";
// The record of the accounts the program made, under the product's key.
constexpr char kRecord[] = "Software\\Zeq\\Velora\\MailAccounts";
constexpr char kPassword[] = "'\"<&x'/><parm name='INSERVER' value='evil.example";

class AccountsPageProgramTest : public velora::testing::ProgramTest {
 protected:
  void Tool(const std::vector<std::string>& words) {
    const auto result = Device(words);
    ASSERT_EQ(result.exitCode, 0) << result.err;
  }
  // The page reads the password from the registry, where the test put it:
  // the files of the device root that hold it besides.
  std::vector<std::string> FilesHoldingThePassword() {
    std::vector<std::string> holding;
    for (const std::string& file : velora::testing::FilesHolding(device_.path(), ce::Utf8ToUtf16(kPassword))) {
      if (file.rfind("registry.db", 0) != 0) holding.push_back(file);
    }
    return holding;
  }
  void SetText(const char* root, const std::string& key, const char* name, const std::string& value) {
    Tool({"reg", "set", root, key, name, "sz", value});
  }
};

TEST_F(AccountsPageProgramTest, EnterSetsUpTheFirstProvidersAccountWithTheStoredPassword) {
  const std::string provider = "Software\\Velora\\Device\\MailProviders\\0";
  SetText("HKLM", provider, "InServer", "imap.mail.example.invalid");
  SetText("HKLM", provider, "OutServer", "smtp.mail.example.invalid");
  SetText("HKLM", provider, "Domain", "mail.example.invalid");
  SetText("HKCU", "Software\\Zeq\\Velora", "Provision.User", "ann");
  SetText("HKCU", "Software\\Zeq\\Velora", "Provision.Password", kPassword);
  Tool({"store", "add", "SMS"});
  // An account the user made by hand already has the first provider's name.
  Tool({"store", "add", "gmail", "--address", "old@example.invalid"});

  ChildProcess shell(Velora({"--settracefile", "trace.txt"}));
  ASSERT_TRUE(shell.WaitForErrorOutput(kHome)) << shell.ErrorOutput();
  ASSERT_EQ(RunProgram(Velora({"--switchtopage", "Velora://accounts.page"})).exitCode, 0);
  ASSERT_TRUE(shell.WaitForErrorOutput("accounts 3 |\n")) << shell.ErrorOutput();
  Tool({"send", "key", "13"});
  ASSERT_TRUE(shell.WaitForErrorOutput("accounts created Gmail 0\n")) << shell.ErrorOutput();
  ASSERT_TRUE(shell.WaitForErrorOutput("accounts 0 Gmail 0|ann@mail.example.invalid\n")) << shell.ErrorOutput();

  EXPECT_EQ(Device({"account", "list"}).out, "gmail\told@example.invalid\nGmail 0\tann@mail.example.invalid\n");
  EXPECT_EQ(Device({"account", "show", "Gmail 0"}).out,
            "SERVICETYPE\tIMAP4\nINSERVER\timap.mail.example.invalid:993\nOUTSERVER\tsmtp.mail.example.invalid:465\n"
            "AUTHNAME\tann@mail.example.invalid\nREPLYADDR\tann@mail.example.invalid\n");
  EXPECT_EQ(Device({"account", "check-secret", "Gmail 0", kPassword}).exitCode, 0);
  EXPECT_EQ(Device({"reg", "get", "HKCU", kRecord, "Gmail"}).out, "Gmail 0\n");
  EXPECT_EQ(FilesHoldingThePassword(), std::vector<std::string>{"credentials.db"});

  // The user removes the account: the page finds it gone and clears its record.
  Tool({"account", "remove", "Gmail 0"});
  const size_t removed = shell.ErrorOutput().size();
  ASSERT_EQ(RunProgram(Velora({"--switchtopage", "Velora://home.page"})).exitCode, 0);
  ASSERT_EQ(RunProgram(Velora({"--switchtopage", "Velora://accounts.page"})).exitCode, 0);
  ASSERT_TRUE(shell.WaitForErrorOutput("accounts 0 |\n", velora::testing::TestDeadline(), removed))
      << shell.ErrorOutput();
  EXPECT_EQ(Device({"reg", "get", "HKCU", kRecord, "Gmail"}).out, "\n");

  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
  EXPECT_EQ(shell.ErrorOutput().find("evil.example"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(ProgramFile("trace.txt")));
  EXPECT_EQ(FilesHoldingThePassword(), std::vector<std::string>{});
}

// A record an earlier version kept under its own key is under the product's
// key once the shell has started, and the page finds the account by it.
TEST_F(AccountsPageProgramTest, AnEarlierRecordMovesToTheProductsKeyAtStart) {
  const std::string earlier = "Software\\Velora\\MailAccounts";
  Tool({"store", "add", "SMS"});
  Tool({"store", "add", "Correo Pellam", "--address", "ann@op.example.invalid"});
  SetText("HKCU", earlier, "Pellam", "Correo Pellam");
  EXPECT_EQ(Device({"reg", "get", "HKCU", kRecord, "Pellam"}).exitCode, 1);

  ChildProcess shell(Velora());
  ASSERT_TRUE(shell.WaitForErrorOutput(kHome)) << shell.ErrorOutput();
  EXPECT_EQ(Device({"reg", "get", "HKCU", kRecord, "Pellam"}).out, "Correo Pellam\n");
  EXPECT_EQ(Device({"reg", "list", "HKCU", earlier}).exitCode, 1) << "the old key is gone";
  ASSERT_EQ(RunProgram(Velora({"--switchtopage", "Velora://accounts.page"})).exitCode, 0);
  EXPECT_TRUE(shell.WaitForErrorOutput("accounts 2 Correo Pellam|ann@op.example.invalid\n")) << shell.ErrorOutput();

  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

}  // namespace
