// Removing the shell's new-mail and new-SMS notifications, shown or not.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ce/debug_output.h"
#include "platform/shell/notification.h"
#include "services/machine_status/machine_status.h"
#include "tests/services/machine_status/machine_status_fixture.h"

namespace {

using Velora::Services::MachineStatus;

// Checks RemoveSMSNotification and RemoveMailNotification against the shell. Each case shows at
// most one notification by id, calls the remover through a member pointer, and compares both the
// result and the debug output. That output is an error line naming the notification when it was
// not shown.
constexpr char16_t kMail[] = u"{A877D65A-239C-47A7-9304-0D347F580408}";
constexpr char16_t kSms[] = u"{A877D65B-239C-47A7-9304-0D347F580408}";

struct RemovalCase {
  const char* what;
  const char16_t* shown;  // null: none
  bool (MachineStatus::*remove)();
  bool expected;
  std::u16string debug;
};

// The two ids differ, so removing SMS while only mail is shown fails just as it does with nothing
// shown.
const RemovalCase kCases[] = {
    {"sms shown", kSms, &MachineStatus::RemoveSMSNotification, true, u""},
    {"sms not shown",
     nullptr,
     &MachineStatus::RemoveSMSNotification,
     false,
     u"ERROR: SHNotificationRemove - smsNotify"},
    {"only mail shown, sms removed",
     kMail,
     &MachineStatus::RemoveSMSNotification,
     false,
     u"ERROR: SHNotificationRemove - smsNotify"},
    {"mail shown", kMail, &MachineStatus::RemoveMailNotification, true, u""},
    {"mail not shown",
     nullptr,
     &MachineStatus::RemoveMailNotification,
     false,
     u"ERROR: SHNotificationRemove - emailNotify"},
};

class NotificationRemovalTest : public velora::testing::MachineStatusTest,
                                public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(NotificationRemovalTest, AnswersWhatTheShellReports) {
  if (GetParam().shown != nullptr) {
    ASSERT_EQ(SHNotificationAdd(GetParam().shown, 0), S_OK);
  }
  MachineStatus status;
  // Capture starts after construction, so only output from the removal call is compared.
  ce::DebugOutputCapture debug(true);
  EXPECT_EQ((status.*GetParam().remove)(), GetParam().expected);
  EXPECT_EQ(debug.Text(), GetParam().debug);
  if (GetParam().expected) {
    // On success, the one notification that was shown is gone.
    EXPECT_TRUE(ShownNotifications().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Table, NotificationRemovalTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return velora::testing::CaseName(info.param.what); });

}  // namespace
