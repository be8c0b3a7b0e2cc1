// What an MMS item and the MMS statics ask of the outside MMS client: its
// program started with separate words, its database changed by key; and the
// push-mail support check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/registry/registry.h"
#include "platform/mms/client_program.h"
#include "platform/mms/mms_store.h"
#include "services/messaging/btb_msg_item.h"
#include "services/messaging/push_mail_support.h"
#include "tests/support/device_fixture.h"

namespace {

using Velora::database::TBtbMsgItem;

// Every journal line starts with this, the program path that SetUp configures.
constexpr char kProgram[] = "exec \\Windows\\MMSC.exe";

class MmsActionsTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override {
    // The client's program path is read from the registry; every action below launches the program
    // found there.
    ASSERT_TRUE(SUCCEEDED(RegistrySetString(
        HKEY_LOCAL_MACHINE, u"Software\\Velora\\Device\\Programs", mms::kClientProgram, u"\\Windows\\MMSC.exe")));
  }
  // A journal that cannot be read becomes a single "?" line, which no expected list contains, so
  // the failure shows up as a mismatch.
  static std::vector<std::string> Journal() { return ce::ReadJournalLines().value_or(std::vector<std::string>{"?"}); }
};

struct ActionCase {
  const char* name;
  void (*act)();
  // Words are journaled separated by tabs, so a space inside a word stays part of that word.
  std::string arguments;  // after the program, as journaled
};

class ClientStartTest : public MmsActionsTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(ClientStartTest, StartsTheConfiguredProgramWithSeparateWords) {
  GetParam().act();
  EXPECT_EQ(Journal(), std::vector<std::string>{kProgram + GetParam().arguments});
}

// Sender holds a name that differs from the address, and the journal shows the address, so Reply
// answers m_senderAddress.
void ReplyToQuotedAddress() {
  TBtbMsgItem item;
  item.m_senderAddress = Velora::string(u"a\" \"-x b@example.invalid");
  item.Sender = Velora::string(u"Not the address");
  item.Reply();
}

// The name generator turns each case's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(Actions, ClientStartTest,
                         ::testing::Values(ActionCase{"OpenInbox", &TBtbMsgItem::OpenInbox, "\t0\tMSG_BOX"},
                                           ActionCase{"Compose", &TBtbMsgItem::Compose, "\t1\t"},
                                           // The address stays one word: its quotes cannot end it.
                                           ActionCase{
                                               "Reply", &ReplyToQuotedAddress, "\t1\ta\" \"-x b@example.invalid"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MmsActionsTest, OpenAndDeleteGoToTheClientByKey) {
  // Two messages are stored, so the deletion below can show that only the item's own key is
  // removed.
  ASSERT_TRUE(mms::AddMms(mms::StoredMms{u"k1", u"+1", u"", u"", 1, 135}));
  ASSERT_TRUE(mms::AddMms(mms::StoredMms{u"k2", u"+2", u"", u"", 2, 135}));
  TBtbMsgItem item;
  item.Key = Velora::string(u"k1");
  // Open starts the client with -open and the key instead of reading the message itself.
  item.Open();
  EXPECT_EQ(Journal(), std::vector<std::string>{std::string(kProgram) + "\t-open\tk1"});
  // Delete removes the record from the store and sets the client's deletion flag to 1.
  item.Delete();
  const auto left = mms::ReadAllMms();
  ASSERT_TRUE(left);
  ASSERT_EQ(left->size(), 1u);
  EXPECT_EQ(left->front().key, u"k2");
  DWORD flag = 0;
  ASSERT_TRUE(SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, mms::kClientKey, mms::kDeletionFlag, &flag)));
  EXPECT_EQ(flag, 1u);
}

struct PushMailCase {
  const char* name;
  const DWORD* visto;      // null: absent
  const char16_t* locale;  // null: absent
  bool supported;
};

// The settings are constexpr objects so the cases can point at them; a null pointer leaves that
// value unset.
constexpr DWORD kOff = 0;
constexpr DWORD kOn = 1;

class PushMailSupportTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<PushMailCase> {};

TEST_P(PushMailSupportTest, MachineSettingElseGermanLocale) {
  // The machine value goes under HKLM and the locale under HKCU, each written only when its case
  // gives it.
  if (GetParam().visto != nullptr) {
    ASSERT_TRUE(SUCCEEDED(
        RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"Software\\Zeq\\Velora", u"VistoSupported", *GetParam().visto)));
  }
  if (GetParam().locale != nullptr) {
    ASSERT_TRUE(
        SUCCEEDED(RegistrySetString(HKEY_CURRENT_USER, u"Software\\Zeq\\Velora", u"Locale", GetParam().locale)));
  }
  EXPECT_EQ(Velora::database::TSpecialMsgClient::IsVistoSupport(), GetParam().supported);
}

// A machine value of 1 is supported whatever the locale; otherwise only the locale de-de counts,
// in any letter case but with nothing added, so de-at, "de-de " and nothing set are all
// unsupported.
INSTANTIATE_TEST_SUITE_P(Settings, PushMailSupportTest,
                         ::testing::Values(PushMailCase{"NothingSet", nullptr, nullptr, false},
                                           PushMailCase{"MachineSettingOn", &kOn, u"en-us", true},
                                           PushMailCase{"MachineSettingOffOtherLocale", &kOff, u"en-us", false},
                                           PushMailCase{"MachineSettingOffGermanLocale", &kOff, u"de-de", true},
                                           PushMailCase{"GermanInCapitals", nullptr, u"DE-DE", true},
                                           PushMailCase{"AustrianGerman", nullptr, u"de-at", false},
                                           PushMailCase{"LocaleWithMore", nullptr, u"de-de ", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
