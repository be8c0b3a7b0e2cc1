#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/ce/files/journal.h"
#include "platform/ce/registry/registry.h"
#include "services/common/shell_navigation.h"
#include "services/messaging/mail_message.h"
#include "tests/services/messaging/fake_message_store.h"
#include "tests/support/device_fixture.h"

namespace {

using Velora::database::MailMessage;
using velora::testing::CompleteHeader;
using velora::testing::FakeMessage;
using velora::testing::FakeStore;

constexpr char16_t kPrograms[] = u"Software\\Velora\\Device\\Programs";
constexpr char kMessagingProgram[] = "exec \\Windows\\tmail.exe\t-service\tSMS\t";

class MessageActionsTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override {
    fake_ = new FakeMessage;
    fake_->props = CompleteHeader();
    message_.Bind(velora::testing::MessageSeven(), new FakeStore(fake_));
  }

  void Configure(const char16_t* name, const char16_t* path) {
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kPrograms, name, path), S_OK);
  }

  void Set(ULONG tag, SPropValue value) {
    for (SPropValue& prop : fake_->props) {
      if (prop.ulPropTag == tag) prop = std::move(value);
    }
  }

  std::vector<std::string> Journal() { return ce::ReadJournalLines().value_or(std::vector<std::string>{"?"}); }

  boost::intrusive_ptr<FakeMessage> fake_;
  MailMessage message_;
};

struct ForwardCase {
  const char* label;
  const char16_t* subject;
  const char* argument;
};

class ForwardTextTest : public MessageActionsTest, public ::testing::WithParamInterface<ForwardCase> {};

// The text is one argument however it is quoted: a text ending in a
// backslash cannot reach the next argument.
TEST_P(ForwardTextTest, TheTextIsOneArgumentOfTheMessagingProgram) {
  Configure(u"tmail.exe", u"\\Windows\\tmail.exe");
  Set(PR_SUBJECT, {PR_SUBJECT, std::u16string(GetParam().subject)});
  ASSERT_TRUE(message_.Forwardable());
  message_.Forward();
  EXPECT_EQ(Journal(), std::vector<std::string>{std::string(kMessagingProgram) + "-body\t" + GetParam().argument});
}

INSTANTIATE_TEST_SUITE_P(Texts, ForwardTextTest,
                         ::testing::Values(ForwardCase{"Plain", u"See you", "See you"},
                                           ForwardCase{"Quote", u"say \"hi\"", "say \"hi\""},
                                           ForwardCase{"TrailingBackslash", u"C:\\", "C:\\\\"},
                                           ForwardCase{"EscapedQuote", u"a\\\" -to x", "a\\\\\" -to x"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(MessageActionsTest, AnSmsWithoutSubjectIsForwardedWithItsBody) {
  Configure(u"tmail.exe", u"\\Windows\\tmail.exe");
  Set(PR_SUBJECT, {PR_SUBJECT, std::u16string()});
  Set(PR_MSG_STATUS, {PR_MSG_STATUS, static_cast<LONG>(MSGSTATUS_HAS_PR_BODY)});
  fake_->streams[PR_BODY] = "from the body";
  message_.Forward();
  EXPECT_EQ(Journal(), std::vector<std::string>{std::string(kMessagingProgram) + "-body\tfrom the body"});
}

struct ProgramCase {
  const char* label;
  const char16_t* messageClass;
  const char16_t* name;
  const char16_t* path;  // null: not configured
  bool forwardable;
  const char* line;  // null: nothing started
};

class ForwardProgramTest : public MessageActionsTest, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(ForwardProgramTest, OnlyAConfiguredAbsolutePathIsStarted) {
  if (GetParam().path != nullptr) Configure(GetParam().name, GetParam().path);
  Set(PR_MESSAGE_CLASS, {PR_MESSAGE_CLASS, std::u16string(GetParam().messageClass)});
  EXPECT_EQ(message_.Forwardable(), GetParam().forwardable);
  message_.Forward();
  EXPECT_EQ(Journal(),
            GetParam().line == nullptr ? std::vector<std::string>{} : std::vector<std::string>{GetParam().line});
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ForwardProgramTest,
    ::testing::Values(
        ProgramCase{"SmsUnconfigured", u"IPM.SMStext", u"tmail.exe", nullptr, false, nullptr},
        ProgramCase{"SmsBareName", u"IPM.SMStext", u"tmail.exe", u"tmail.exe", false, nullptr},
        ProgramCase{
            "MmsConfigured", u"IPM.MMS", u"MMSTransport.Dll", u"\\Windows\\MMSTransport.dll", true, "mms forward 7"},
        ProgramCase{"MmsUnconfigured", u"IPM.MMS", u"MMSTransport.Dll", nullptr, false, nullptr},
        ProgramCase{"Email", u"IPM.Note", u"tmail.exe", u"\\Windows\\tmail.exe", false, nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

struct ShowCase {
  const char* label;
  const char16_t* messageClass;
  std::vector<uint32_t> locations;  // what OnNavigateTo fired with
};

class ShowInShellTest : public MessageActionsTest, public ::testing::WithParamInterface<ShowCase> {};

// Each firing of the shell's event with the journal's length at that moment.
struct NavigationHeard {
  std::vector<std::pair<uint32_t, size_t>> firings;
  void Heard(uint32_t location) {
    firings.emplace_back(location, ce::ReadJournalLines().value_or(std::vector<std::string>{}).size());
  }
};

// The shell's listeners hear that the user goes to read a message before
// the messaging program shows it.
TEST_P(ShowInShellTest, TheShellsEventTellsTheReadingScreenBeforeTheMessageShows) {
  Set(PR_MESSAGE_CLASS, {PR_MESSAGE_CLASS, std::u16string(GetParam().messageClass)});
  NavigationHeard listener;
  Velora::Services::OnNavigateToEvent().Connect(&listener, &NavigationHeard::Heard);
  message_.ShowMessageInShell();
  Velora::Services::OnNavigateToEvent().Disconnect(&listener, &NavigationHeard::Heard);
  std::vector<std::pair<uint32_t, size_t>> expected;
  for (const uint32_t location : GetParam().locations) expected.emplace_back(location, 0);
  EXPECT_EQ(listener.firings, expected);
  EXPECT_EQ(Journal(), std::vector<std::string>{"display 7"});
}

INSTANTIATE_TEST_SUITE_P(Classes, ShowInShellTest,
                         ::testing::Values(ShowCase{"Email", u"IPM.Note", {14}}, ShowCase{"Sms", u"IPM.SMStext", {18}},
                                           ShowCase{"SmsOnTheSim", u"IPM.SMStext.SIM", {18}},
                                           ShowCase{"Mms", u"IPM.MMS", {}}, ShowCase{"OtherCase", u"IPM.note", {}},
                                           ShowCase{"Unknown", u"IPM.Appointment", {}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(MessageActionsTest, AReplyBySmsComposesOnlyWhenThreadingIsOff) {
  Configure(u"tmail.exe", u"\\Windows\\tmail.exe");
  Set(PR_SENDER_EMAIL_ADDRESS, {PR_SENDER_EMAIL_ADDRESS, std::u16string(u"\"Ann\\\" <+1>")});
  message_.ReplyBySMS();
  ASSERT_EQ(RegistrySetDWORD(
                HKEY_CURRENT_USER, u"Software\\Microsoft\\Inbox\\Settings\\OEM", u"SMSInboxThreadingDisabled", 1),
            S_OK);
  message_.ReplyBySMS();
  // The address goes as stored, as one argument of its own.
  EXPECT_EQ(Journal(),
            (std::vector<std::string>{"display 7", std::string(kMessagingProgram) + "-to\t\"Ann\\\\\" <+1>"}));
}

TEST_F(MessageActionsTest, AnMmsReplyCutsTheRecipientAndSubjectToTheComposersFields) {
  const std::u16string key = u"SOFTWARE\\ArcSoft\\ArcSoft MMS UA\\Config\\UI";
  message_.ReplyByMMS();
  EXPECT_EQ(Journal(), std::vector<std::string>{});
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, key.c_str(), u"MMSClassName", u"IPM.MMS"), S_OK);
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, key.c_str(), u"MMSAccountName", u"MMS"), S_OK);
  Set(PR_SENDER_EMAIL_ADDRESS, {PR_SENDER_EMAIL_ADDRESS, std::u16string(300, u'1')});
  message_.ReplyByMMS();
  EXPECT_EQ(Journal(), std::vector<std::string>{"compose IPM.MMS [MMS] " + std::string(259, '1')});
}

}  // namespace
