/*
 * Checks the forward, show and reply actions of MailMessage against a fake store that serves a
 * fresh message seven in every test. Each test first edits header properties, registry values or
 * the device's companion programs. It then calls one action and reads what the action caused: the
 * device journal of started or shown programs, captured debug output, or firings of the shell's
 * navigation event. Set edits the same fake message the store serves, so edits made after binding
 * still reach the action.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/registry/registry.h"
#include "services/common/shell_navigation.h"
#include "services/messaging/mail_message.h"
#include "tests/services/messaging/fake_message_store.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"

namespace {

using Velora::database::MailMessage;
using velora::testing::CompleteHeader;
using velora::testing::FakeMessage;
using velora::testing::FakeStore;

// Registry key under HKEY_LOCAL_MACHINE where Configure stores a program name with its path; the
// forward cases expect a launch only when it holds an absolute path.
constexpr char16_t kPrograms[] = u"Software\\Velora\\Device\\Programs";
// Every expected launch line starts with this prefix. The journal separates arguments with tabs,
// so an option such as -body and its value follow as fields of their own.
constexpr char kMessagingProgram[] = "exec \\Windows\\tmail.exe\t-service\tSMS\t";

class MessageActionsTest : public velora::testing::DeviceTest {
 protected:
  // A new FakeMessage with a complete header is made for each test and handed to the store
  // message_ is bound to, while fake_ keeps a reference for later edits.
  void SetUp() override {
    fake_ = new FakeMessage;
    fake_->props = CompleteHeader();
    message_.Bind(velora::testing::MessageSeven(), new FakeStore(fake_));
  }

  // A failed write records a fatal failure but only returns from this helper, so the test body
  // runs on and its later expectations fail too.
  void Configure(const char16_t* name, const char16_t* path) {
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kPrograms, name, path), S_OK);
  }

  // Replaces every property with this tag. A tag the header lacks changes nothing and raises no
  // failure, so the tag must be one CompleteHeader provides.
  void Set(ULONG tag, SPropValue value) {
    for (SPropValue& prop : fake_->props) {
      if (prop.ulPropTag == tag) prop = std::move(value);
    }
  }

  // An unreadable journal becomes a single question mark, which no expected list holds, so it
  // fails even the cases that expect an empty journal.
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
  // Stops the case if the message cannot be forwarded, so the journal check only judges a forward
  // that was allowed.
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
  // The status flag says a body stream exists; with an empty subject, the forwarded text is then
  // taken from that stream.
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
  // A null path skips Configure, so the program is absent from the registry.
  if (GetParam().path != nullptr) Configure(GetParam().name, GetParam().path);
  Set(PR_MESSAGE_CLASS, {PR_MESSAGE_CLASS, std::u16string(GetParam().messageClass)});
  EXPECT_EQ(message_.Forwardable(), GetParam().forwardable);
  message_.Forward();
  EXPECT_EQ(Journal(),
            GetParam().line == nullptr ? std::vector<std::string>{} : std::vector<std::string>{GetParam().line});
}

// A bare name without a path and an email class both keep Forwardable false and start nothing,
// even where the program is configured.
INSTANTIATE_TEST_SUITE_P(
    Programs, ForwardProgramTest,
    ::testing::Values(ProgramCase{"SmsUnconfigured", u"IPM.SMStext", u"tmail.exe", nullptr, false, nullptr},
                      ProgramCase{"SmsBareName", u"IPM.SMStext", u"tmail.exe", u"tmail.exe", false, nullptr},
                      ProgramCase{"Email", u"IPM.Note", u"tmail.exe", u"\\Windows\\tmail.exe", false, nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

struct TransportCase {
  const char* label;
  const char16_t* messageClass;
  const char* companion;  // what `velora-device companion add` puts on the device; null: nothing
  bool forwardable;
  std::vector<std::string> journal;
  const char16_t* debugLine;  // written by each of Forwardable and Forward; null: none
};

class ForwardTransportTest : public MessageActionsTest, public ::testing::WithParamInterface<TransportCase> {};

// The MMS client's transport library is loaded for each call and let go
// after it: both calls see what the device holds and say what is missing.
TEST_P(ForwardTransportTest, AnMmsGoesToTheClientsLibraryWhenItCanForward) {
  // The device tool installs the named companion; its exit code is checked so that a failed
  // install does not pass for a missing library.
  if (GetParam().companion != nullptr) {
    const auto added = velora::testing::RunProgram(
        velora::testing::DeviceToolCommand(device_.path(), {"companion", "add", GetParam().companion}));
    ASSERT_EQ(added.exitCode, 0) << added.err;
  }
  Set(PR_MESSAGE_CLASS, {PR_MESSAGE_CLASS, std::u16string(GetParam().messageClass)});
  // Read before the capture starts, which then holds the forwarding's lines only.
  ASSERT_TRUE(message_.FetchDataFromStore(false));
  const ce::DebugOutputCapture debug;
  EXPECT_EQ(message_.Forwardable(), GetParam().forwardable);
  message_.Forward();
  EXPECT_EQ(Journal(), GetParam().journal);
  // A null line becomes empty, so those cases expect the capture to stay empty.
  const std::u16string line = GetParam().debugLine != nullptr ? GetParam().debugLine : u"";
  EXPECT_EQ(debug.Text(), line + line);
}

// Only the library with the forward export makes an MMS forwardable and journals the forward of
// message seven. An email is refused without a load attempt, so it writes no debug line.
INSTANTIATE_TEST_SUITE_P(
    Libraries, ForwardTransportTest,
    ::testing::Values(
        TransportCase{"NoLibrary", u"IPM.MMS", nullptr, false, {}, u"[Velora] Load MMSTransport.Dll failed.\r\n"},
        TransportCase{"LibraryWithoutTheExport",
                      u"IPM.MMS",
                      "mms-transport-without-forward",
                      false,
                      {},
                      u"[Velora] ArcSoft does not support ForwardMsgWithUI().\r\n"},
        TransportCase{"LibraryWithTheExport", u"IPM.MMS", "mms-transport", true, {"mms forward 7"}, nullptr},
        TransportCase{"AnEmailNeverAsksTheLibrary", u"IPM.Note", "mms-transport", false, {}, nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

// A library put on the device, or taken away, while the program runs counts
// from the next call on.
TEST_F(MessageActionsTest, EachCallSeesTheTransportLibraryTheDeviceHoldsThen) {
  Set(PR_MESSAGE_CLASS, {PR_MESSAGE_CLASS, std::u16string(u"IPM.MMS")});
  // ASSERT in this lambda only leaves the lambda, so after a failed tool run the next expectation
  // still runs and fails.
  const auto tool = [this](const char* action, const char* name) {
    const auto run =
        velora::testing::RunProgram(velora::testing::DeviceToolCommand(device_.path(), {"companion", action, name}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
  };
  EXPECT_FALSE(message_.Forwardable());
  tool("add", "mms-transport");
  EXPECT_TRUE(message_.Forwardable());
  // The test expects adding the variant without the export to take the place of the library, so
  // the next call finds no forward export.
  tool("add", "mms-transport-without-forward");
  EXPECT_FALSE(message_.Forwardable());
  tool("add", "mms-transport");
  EXPECT_TRUE(message_.Forwardable());
  tool("remove", "mms-transport");
  EXPECT_FALSE(message_.Forwardable());
}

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
    // A missing journal counts as zero lines here, so it reads the same as a journal with nothing
    // written yet.
    firings.emplace_back(location, ce::ReadJournalLines().value_or(std::vector<std::string>{}).size());
  }
};

// The shell's listeners hear that the user goes to read a message before
// the messaging program shows it.
TEST_P(ShowInShellTest, TheShellsEventTellsTheReadingScreenBeforeTheMessageShows) {
  Set(PR_MESSAGE_CLASS, {PR_MESSAGE_CLASS, std::u16string(GetParam().messageClass)});
  NavigationHeard listener;
  // Connected just around the call, so only firings caused by ShowMessageInShell are recorded, and
  // disconnected before the listener leaves scope.
  Velora::Services::OnNavigateToEvent().Connect(&listener, &NavigationHeard::Heard);
  message_.ShowMessageInShell();
  Velora::Services::OnNavigateToEvent().Disconnect(&listener, &NavigationHeard::Heard);
  std::vector<std::pair<uint32_t, size_t>> expected;
  // Zero journal lines at each firing proves the event came before display 7 was written.
  for (const uint32_t location : GetParam().locations) expected.emplace_back(location, 0);
  EXPECT_EQ(listener.firings, expected);
  EXPECT_EQ(Journal(), std::vector<std::string>{"display 7"});
}

// Email and SMS, the SIM variant included, fire one location each. MMS, an unknown class and a
// class that differs only in letter case fire none, yet display 7 is journaled for all of them.
INSTANTIATE_TEST_SUITE_P(Classes, ShowInShellTest,
                         ::testing::Values(ShowCase{"Email", u"IPM.Note", {14}}, ShowCase{"Sms", u"IPM.SMStext", {18}},
                                           ShowCase{"SmsOnTheSim", u"IPM.SMStext.SIM", {18}},
                                           ShowCase{"Mms", u"IPM.MMS", {}}, ShowCase{"OtherCase", u"IPM.note", {}},
                                           ShowCase{"Unknown", u"IPM.Appointment", {}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(MessageActionsTest, AReplyBySmsComposesOnlyWhenThreadingIsOff) {
  Configure(u"tmail.exe", u"\\Windows\\tmail.exe");
  // In the journal, the backslash before the quote shows doubled, as in the forward cases.
  Set(PR_SENDER_EMAIL_ADDRESS, {PR_SENDER_EMAIL_ADDRESS, std::u16string(u"\"Ann\\\" <+1>")});
  message_.ReplyBySMS();
  // The first reply, made before this value exists, is journaled as display 7; only the second,
  // with threading off, starts the messaging program with -to.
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
  // Without the ArcSoft configuration values, the reply journals nothing.
  message_.ReplyByMMS();
  EXPECT_EQ(Journal(), std::vector<std::string>{});
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, key.c_str(), u"MMSClassName", u"IPM.MMS"), S_OK);
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, key.c_str(), u"MMSAccountName", u"MMS"), S_OK);
  // A sender of 300 digits comes back as 259 in the compose line, so the recipient is cut to that
  // length.
  Set(PR_SENDER_EMAIL_ADDRESS, {PR_SENDER_EMAIL_ADDRESS, std::u16string(300, u'1')});
  message_.ReplyByMMS();
  EXPECT_EQ(Journal(), std::vector<std::string>{"compose IPM.MMS [MMS] " + std::string(259, '1')});
}

}  // namespace
