// E-mail account provisioning as a script uses it through "messaging_svc":
// providers given as script numbers, the accounts listed by provider, and
// a password that goes nowhere a script or a log can read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/time/clock.h"
#include "platform/mapi/email_config.h"
#include "platform/mapi/message_stores.h"
#include "services/messaging/swig/messaging_script_module.h"
#include "tests/support/device_fixture.h"
#include "tests/support/files_holding.h"
#include "tests/support/foundation/lua_state_fixture.h"

namespace {

// The SMS store, the four providers' device settings, a clock that moves
// only as the code waits, and a script state with the module open.
class ProvisioningScriptTest : public velora::testing::DeviceTest {
 protected:
  // Providers 0 to 3 share the same servers and differ only in their domain,
  // "d<number>.example.invalid", which becomes the domain of the account's address.
  void SetUp() override {
    // The SMS store is added first. The misuse test then expects it to be the only store.
    ASSERT_EQ(mapi::AddMessageStore(u"SMS"), mapi::StoreChange::kDone);
    for (char16_t number = u'0'; number <= u'3'; ++number) {
      const std::u16string key = u"Software\\Velora\\Device\\MailProviders\\" + std::u16string(1, number);
      const std::u16string domain = u"d" + std::u16string(1, number) + u".example.invalid";
      ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, key.c_str(), u"InServer", u"in.example.invalid"), S_OK);
      ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, key.c_str(), u"OutServer", u"out.example.invalid"), S_OK);
      ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, key.c_str(), u"Domain", domain.c_str()), S_OK);
    }
    lua_pushcfunction(script_.L, luaopen_messaging_svc);
    ASSERT_EQ(lua_pcall(script_.L, 0, 0, 0), 0);
    // Every test reaches the provisioning calls through the global `mail`.
    script_.Run("mail = TPellamMail()");
  }
  void TearDown() override { script_.Close(); }

  ce::FakeClock clock_;
  velora::testing::LuaScript script_;
};

struct ProviderNumberCase {
  const char* name;
  const char* number;  // as the script writes it
  // The display name that both CreateAccount and GetDisplayName answer; "" where no provider
  // matches.
  std::string created;
};

class ProviderNumberTest : public ProvisioningScriptTest, public ::testing::WithParamInterface<ProviderNumberCase> {};

// A script number becomes the provider as every integer argument does: the
// largest integer not above it.
TEST_P(ProviderNumberTest, ChoosesTheProviderByTheWholeNumberBelow) {
  // Worked numbers: 1.75 rounds down to 1, which is Google Mail. -0.5 rounds down to -1 and 4 lies
  // past provider 3, so both answer "". The name GetDisplayName answers for the same number must
  // match what CreateAccount answered.
  EXPECT_EQ(script_.Eval(std::string("mail:CreateAccount(") + GetParam().number + ", 'ann', 'pw')"),
            GetParam().created);
  EXPECT_EQ(script_.Eval(std::string("mail:GetDisplayName(") + GetParam().number + ")"), GetParam().created);
}

INSTANTIATE_TEST_SUITE_P(Numbers, ProviderNumberTest,
                         ::testing::Values(ProviderNumberCase{"Gmail", "0", "Gmail"},
                                           ProviderNumberCase{"GoogleMailWithAFraction", "1.75", "Google Mail"},
                                           ProviderNumberCase{"Pellam", "2", "Correo Pellam"},
                                           ProviderNumberCase{"JustBelowZero", "-0.5", ""},
                                           ProviderNumberCase{"AboveTheProviders", "4", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProvisioningScriptTest, AScriptListsTheAccountsByProvider) {
  // Accounts are created only for providers 0 and 2.
  script_.Run("mail:CreateAccount(0, 'ann', 'a') mail:CreateAccount(2, 'bob', 'b')");
  script_.Run(R"(
    listed = {}
    for provider = 0, 3 do
      listed[#listed + 1] = provider .. '=' .. mail:GetDisplayName(provider) .. '|' .. mail:GetEmailAddress(provider)
    end
    listed = table.concat(listed, ' ')
  )");
  // Providers without an account answer an empty name and address. Addresses join the user to the
  // provider's domain.
  EXPECT_EQ(script_.Eval("listed"), "0=Gmail|ann@d0.example.invalid 1=| 2=Correo Pellam|bob@d2.example.invalid 3=|");
  EXPECT_EQ(script_.Eval("mail:DeleteAccount(0)"), "true");
  // Deleting provider 0's account leaves provider 2's in place.
  EXPECT_EQ(script_.Eval("mail:GetDisplayName(0) .. '|' .. mail:GetDisplayName(2)"), "|Correo Pellam");
}

TEST_F(ProvisioningScriptTest, APasswordWithMarkupAndAQuoteBreakIsKeptAsTypedAndNowhereElse) {
  ce::DebugOutputCapture debug(true);
  // The password carries quotes, markup and a made-up INSERVER parameter. It is kept verbatim as
  // the account's secret.
  script_.Run(R"(created = mail:CreateAccount(0, 'ann', "'\"<&x'/><parm name='INSERVER' value='evil.example"))");
  ASSERT_EQ(script_.Eval("created"), "Gmail");
  const std::u16string password = u"'\"<&x'/><parm name='INSERVER' value='evil.example";
  EXPECT_TRUE(mapi::EmailAccountSecretIs(u"Gmail", password));
  const auto settings = mapi::ReadEmailAccountSettings(u"Gmail").value();
  // INSERVER still holds the provider's own server with port 993, so the markup in the password
  // did not become a setting.
  EXPECT_NE(std::ranges::find(settings, mapi::EmailAccountParm{u"INSERVER", u"in.example.invalid:993"}),
            settings.end());
  EXPECT_EQ(debug.Text().find(u"evil.example"), std::u16string::npos);
  // The password is absent from the captured debug output, and credentials.db is the only file
  // under the device root that holds it.
  EXPECT_EQ(velora::testing::FilesHolding(device_.path(), password), std::vector<std::string>{"credentials.db"});
}

TEST_F(ProvisioningScriptTest, AMethodCalledWithoutItsObjectNamesTheArgument) {
  // Calling with "." puts 42 where the object belongs, so argument 1 is rejected. The store count
  // of 1 shows that no account store was added.
  EXPECT_EQ(script_.Failure("mail.CreateAccount(42, 0, 'ann', 'pw')"), "Invalid argument 1");
  EXPECT_EQ(mapi::ReadMessageStores().value().size(), 1u);
}

}  // namespace
