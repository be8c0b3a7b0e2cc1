// velora-device's connection, phone-number, notification and radio words in
// this process: one table of command runs and what the last one printed and
// answered, then what the stand-ins they drive hold.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ce/files/journal.h"
#include "platform/ril/ril.h"
#include "platform/shell/app_notification.h"
#include "services/machine_status/machine_status.h"
#include "tests/support/device_fixture.h"
#include "tests/support/test_deadline.h"
#include "tools/velora-device/commands.h"

namespace {

using Words = std::vector<std::string>;

// Exit status and standard output of one in-process run; standard error is dropped.
struct Outcome {
  int exitCode;
  std::string out;
};

Outcome Device(const Words& words) {
  std::ostringstream out, err;
  const int exitCode = velora::device::RunCommand(words, out, err);
  return {exitCode, out.str()};
}

// Every run in before must exit 0; then last runs, and its status and output are compared with the
// case.
struct EventCase {
  const char* what;
  std::vector<Words> before;  // each must succeed
  Words last;
  int exitCode;
  std::string out;
};

const std::string kSms = "{A877D65B-239C-47a7-9304-0D347F580408}";

// Exit 1 is for acting on something absent, such as disconnecting a connection never made. Exit 2
// is for words the command rejects, such as a 21-letter connection name, a class given without its
// braces, or missing text.
std::vector<EventCase> Cases() {
  return {
      {"connections listed",
       {{"phone", "connect", "Internet", "modem"}, {"phone", "connect", "Office", "vpn"}},
       {"phone", "connections"},
       0,
       "Internet\tmodem\nOffice\tvpn\n"},
      {"a disconnected connection is gone",
       {{"phone", "connect", "Internet", "modem"},
        {"phone", "connect", "Office", "vpn"},
        {"phone", "disconnect", "Internet"}},
       {"phone", "connections"},
       0,
       "Office\tvpn\n"},
      {"no connections", {}, {"phone", "connections"}, 0, ""},
      {"disconnecting none", {}, {"phone", "disconnect", "Internet"}, 1, ""},
      {"a name too long for an entry", {}, {"phone", "connect", "ABCDEFGHIJKLMNOPQRSTU", "modem"}, 2, ""},
      {"connect without a device type", {}, {"phone", "connect", "Internet"}, 2, ""},
      {"notification listed with its class upper-cased",
       {{"notification", "show", kSms, "3"}},
       {"notification", "list"},
       0,
       "{A877D65B-239C-47A7-9304-0D347F580408} 3\n"},
      {"notification without identifier is 0",
       {{"notification", "show", kSms}},
       {"notification", "list"},
       0,
       "{A877D65B-239C-47A7-9304-0D347F580408} 0\n"},
      {"notification of no class", {}, {"notification", "show", "A877D65B", "3"}, 2, ""},
      {"notification identifier not a number", {}, {"notification", "show", kSms, "x"}, 2, ""},
      {"radio without broadcast", {}, {"radio", "hello"}, 2, ""},
      {"phone number without text", {}, {"phone", "number"}, 2, ""},
  };
}

class DeviceEventsTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(DeviceEventsTest, LastCommandAnswers) {
  for (const Words& words : GetParam().before) ASSERT_EQ(Device(words).exitCode, 0);
  const Outcome last = Device(GetParam().last);
  EXPECT_EQ(last.exitCode, GetParam().exitCode);
  EXPECT_EQ(last.out, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Table, DeviceEventsTest, ::testing::ValuesIn(Cases()), [](const auto& info) {
  std::string name;
  // gtest names may hold only letters, digits and underscores, so every other character of what
  // becomes _. The cast keeps isalnum's argument in range for bytes above 127.
  for (const char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

using DeviceEventsInProcessTest = velora::testing::DeviceTest;

TEST_F(DeviceEventsInProcessTest, DisconnectIsAJournalledHangUp) {
  ASSERT_EQ(Device({"phone", "connect", "Internet", "modem"}).exitCode, 0);
  ASSERT_EQ(Device({"phone", "disconnect", "Internet"}).exitCode, 0);
  // The disconnect is read back from the journal, whose last line must record the hang-up by
  // connection name.
  const auto journal = ce::ReadJournalLines();
  ASSERT_TRUE(journal.has_value());
  EXPECT_EQ(journal->back(), "connection hangup Internet");
}

TEST_F(DeviceEventsInProcessTest, ThePhoneNumberIsTheCellularLinesAddress) {
  ASSERT_EQ(Device({"phone", "number", "+1 555 0100"}).exitCode, 0);
  EXPECT_EQ(Velora::Services::MachineStatus::GetPhoneNumber().view(), u"+1 555 0100");
  // A second number replaces the first rather than adding to it.
  ASSERT_EQ(Device({"phone", "number", "+1 555 0199"}).exitCode, 0);
  EXPECT_EQ(Velora::Services::MachineStatus::GetPhoneNumber().view(), u"+1 555 0199");
}

TEST_F(DeviceEventsInProcessTest, RegistrationsShowTheirNameValueAndWholeRecord) {
  // With nothing registered, the list prints nothing.
  EXPECT_EQ(Device({"notification", "registrations"}).out, "");
  ASSERT_TRUE(shell::RegisterAppNotification(u":ZeqVELORA", 15, {0, u"Velora", u"Velora.exe", 0, 0x80000000, 0}));
  ASSERT_TRUE(shell::RegisterAppNotification(u"Other", 4294967295, {1, u"A name", u"\\Windows\\a.exe", 2, 16, 3}));
  const Outcome shown = Device({"notification", "registrations"});
  EXPECT_EQ(shown.exitCode, 0);
  // Each line gives the name, the value as an unsigned number and the record. Flags print as eight
  // hex digits, so 16 becomes 0x00000010, and the path keeps its backslashes unescaped.
  EXPECT_EQ(shown.out,
            ":ZeqVELORA 15 {0, \"Velora\", \"Velora.exe\", 0, 0x80000000, 0}\n"
            "Other 4294967295 {1, \"A name\", \"\\Windows\\a.exe\", 2, 0x00000010, 3}\n");
  // A word after registrations is usage, 2.
  EXPECT_EQ(Device({"notification", "registrations", "more"}).exitCode, 2);
}

// What an open radio interface hears, on its own thread.
struct Heard {
  std::mutex mutex;  // guards texts
  std::condition_variable changed;
  std::vector<std::u16string> texts;

  // The radio's callback gets no pointer back to the test, so it finds the listener through
  // Instance and ignores calls when none is set or the code is not a broadcast. size counts bytes
  // including the terminator: "  hi  " arrives as 14 bytes, giving 14/2 - 1 = 6 characters.
  static void Notify(DWORD code, const void* data, DWORD size, DWORD) {
    Heard* heard = Instance();
    if (heard == nullptr || code != RIL_NOTIFY_BROADCAST) return;
    std::lock_guard lock(heard->mutex);
    heard->texts.emplace_back(static_cast<const char16_t*>(data), size / sizeof(char16_t) - 1);
    heard->changed.notify_all();
  }
  static Heard*& Instance() {
    // A function-local static, so the callback and the test share one pointer.
    static Heard* instance = nullptr;
    return instance;
  }
};

TEST_F(DeviceEventsInProcessTest, ABroadcastReachesAnOpenRadioAsItsText) {
  Heard heard;
  // Set before RIL_Initialize, so any notification from then on finds the listener.
  Heard::Instance() = &heard;
  HRIL radio = nullptr;
  ASSERT_EQ(RIL_Initialize(1, nullptr, &Heard::Notify, RIL_NCLASS_DEVSPECIFIC, 0, &radio), S_OK);
  ASSERT_EQ(Device({"radio", "broadcast", "  hi  "}).exitCode, 0);
  {
    std::unique_lock lock(heard.mutex);
    // The predicate covers a broadcast heard before the wait starts and spurious wakeups. The
    // leading and trailing spaces must arrive untouched.
    ASSERT_TRUE(heard.changed.wait_for(lock, velora::testing::TestDeadline(), [&] { return !heard.texts.empty(); }));
    EXPECT_EQ(heard.texts.front(), u"  hi  ");
  }
  RIL_Deinitialize(radio);
  // Cleared only after the radio is closed, since heard lives on this stack and Notify must not
  // reach it afterwards.
  Heard::Instance() = nullptr;
}

}  // namespace
