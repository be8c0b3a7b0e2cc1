// velora-device notification: the shell's tray notifications, shown as a
// program of the phone would show them, and the programs registered for its
// application notifications.
#include <charconv>
#include <cstdio>

#include "platform/ce/text.h"
#include "platform/shell/app_notification.h"
#include "platform/shell/notification.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"

namespace velora::device {
namespace {

int Show(const std::vector<std::string>& args, std::ostream& err) {
  // The words after "show" are the CLSID and an optional ID.
  if (args.empty() || args.size() > 2) return UsageError(err, "notification show");
  DWORD id = 0;
  if (args.size() == 2) {
    const std::string& word = args[1];
    // The ID must be a decimal DWORD with nothing left over; when it is not given, it stays 0.
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), id);
    if (ec != std::errc() || end != word.data() + word.size()) return UsageError(err, "notification show");
  }
  // The CLSID text is passed on unchecked; if SHNotificationAdd rejects it with E_INVALIDARG, that
  // becomes a usage error.
  const std::u16string clsid = ce::Utf8ToUtf16(args[0]);
  const HRESULT hr = SHNotificationAdd(clsid.c_str(), id);
  if (hr == E_INVALIDARG) return UsageError(err, "notification show");
  // Any other failing HRESULT is reported with its reason.
  return SUCCEEDED(hr) ? kExitOk : Fail(err, "cannot show the notification" + StoreResultReason(hr));
}

// NAME VALUE {RESERVED1, "PROGRAM", "EXECUTABLE", RESERVED2, FLAGS, RESERVED3}
std::string RegistrationLine(const shell::AppNotificationRegistration& registration) {
  const shell::AppNotificationRecord& record = registration.record;
  char flags[16];
  // Flags are printed as eight hex digits, so 5 becomes "0x00000005". The buffer holds those 10
  // characters plus the null.
  std::snprintf(flags, sizeof flags, "0x%08X", record.flags);
  return ce::Utf16ToUtf8(registration.name) + " " + std::to_string(registration.value) + " {" +
         std::to_string(record.reserved1) + ", \"" + ce::Utf16ToUtf8(record.name) + "\", \"" +
         ce::Utf16ToUtf8(record.executable) + "\", " + std::to_string(record.reserved2) + ", " + flags + ", " +
         std::to_string(record.reserved3) + "}";
}

int RunNotification(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // "show" receives the words after it, however many there are; Show itself checks the count.
  if (!args.empty() && args[0] == "show") return Show(std::vector<std::string>(args.begin() + 1, args.end()), err);
  if (args.size() == 1 && args[0] == "registrations") {
    for (const auto& registration : shell::AppNotificationRegistrations()) {
      out << RegistrationLine(registration) << "\n";
    }
    return kExitOk;
  }
  // Besides "show" and "registrations", the only other form accepted is a lone "list".
  if (args.size() != 1 || args[0] != "list") return UsageError(err, "notification");
  for (const std::u16string& shown : ShownNotifications()) out << ce::Utf16ToUtf8(shown) << "\n";
  return kExitOk;
}

}  // namespace

const Command kNotificationCommand{"notification",
                                   "notification show CLSID [ID]\ta tray notification (ID 0 when not given)\n"
                                   "notification list\tthose shown: class and identifier\n"
                                   "notification registrations\tthe programs registered for the shell's application\n"
                                   "\tnotifications: name, value and record\n",
                                   RunNotification};

}  // namespace velora::device
