/*
 * Keeps each application-notification registration as one HKEY_CURRENT_USER sub-key named after
 * it, holding the value and the record's six fields as separate registry values.
 * RegisterAppNotification reads the existing registration back first, and writes all seven values
 * in one RegistrySetValues call only when something differs. ReadRegistration gives a registration
 * only when all seven values read, so AppNotificationRegistrations skips partial ones.
 * HandleAppNotification stands apart: it only turns its arguments into a journal line.
 */
#include "platform/shell/app_notification.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/ce/errors.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"

namespace shell {
namespace {

constexpr char16_t kValueName[] = u"Value";
constexpr char16_t kReserved1Name[] = u"Reserved1";
constexpr char16_t kProgramName[] = u"Name";
constexpr char16_t kExecutableName[] = u"Executable";
constexpr char16_t kReserved2Name[] = u"Reserved2";
constexpr char16_t kFlagsName[] = u"Flags";
constexpr char16_t kReserved3Name[] = u"Reserved3";

std::u16string RegistrationKey(std::u16string_view name) {
  return std::u16string(kAppNotificationsKey) + u"\\" + std::u16string(name);
}

// Any read failure, a missing value included, gives no value rather than 0.
std::optional<DWORD> ReadDword(const std::u16string& key, const char16_t* valueName) {
  DWORD value = 0;
  if (FAILED(RegistryGetDWORD(HKEY_CURRENT_USER, key.c_str(), valueName, &value))) return std::nullopt;
  return value;
}

std::optional<std::u16string> ReadText(const std::u16string& key, const char16_t* valueName) {
  std::u16string text;
  if (FAILED(ce::RegistryReadString(HKEY_CURRENT_USER, key.c_str(), valueName, &text))) return std::nullopt;
  return text;
}

std::optional<AppNotificationRegistration> ReadRegistration(const std::u16string& name) {
  const std::u16string key = RegistrationKey(name);
  const auto value = ReadDword(key, kValueName);
  const auto reserved1 = ReadDword(key, kReserved1Name);
  const auto program = ReadText(key, kProgramName);
  const auto executable = ReadText(key, kExecutableName);
  const auto reserved2 = ReadDword(key, kReserved2Name);
  const auto flags = ReadDword(key, kFlagsName);
  const auto reserved3 = ReadDword(key, kReserved3Name);
  // Every value is read even after one fails; the check is made only once all seven are known.
  if (!value || !reserved1 || !program || !executable || !reserved2 || !flags || !reserved3) return std::nullopt;
  return AppNotificationRegistration{
      name, *value, AppNotificationRecord{*reserved1, *program, *executable, *reserved2, *flags, *reserved3}};
}

// The span points at the caller's DWORD, so that DWORD must outlive the write that uses it, as
// value and record do in RegisterAppNotification.
std::span<const uint8_t> DwordBytes(const DWORD& value) {
  return {reinterpret_cast<const uint8_t*>(&value), sizeof value};
}

// A text as a text value holds it: up to its first NUL, with the terminator.
std::span<const uint8_t> TextBytes(const std::u16string& text) {
  return {reinterpret_cast<const uint8_t*>(text.c_str()), (ce::TextLength(text.c_str()) + 1) * sizeof(char16_t)};
}

}  // namespace

bool RegisterAppNotification(const char16_t* name, DWORD value, const AppNotificationRecord& record) {
  // A backslash would make RegistrationKey point below the one sub-key kept for each name.
  if (name == nullptr || *name == u'\0' || std::u16string_view(name).find(u'\\') != std::u16string_view::npos) {
    return false;
  }
  // A program registers at every start: a registration already in place is
  // not written again, since every write is synced to disk.
  if (ReadRegistration(name) == AppNotificationRegistration{name, value, record}) return true;
  // One write holds the whole registration, so that no reader finds one whose
  // record is not written yet.
  const ce::RegistryValue values[] = {
      {kReserved1Name, REG_DWORD, DwordBytes(record.reserved1)},
      {kProgramName, REG_SZ, TextBytes(record.name)},
      {kExecutableName, REG_SZ, TextBytes(record.executable)},
      {kReserved2Name, REG_DWORD, DwordBytes(record.reserved2)},
      {kFlagsName, REG_DWORD, DwordBytes(record.flags)},
      {kReserved3Name, REG_DWORD, DwordBytes(record.reserved3)},
      {kValueName, REG_DWORD, DwordBytes(value)},
  };
  return SUCCEEDED(ce::RegistrySetValues(HKEY_CURRENT_USER, RegistrationKey(name).c_str(), values));
}

std::vector<AppNotificationRegistration> AppNotificationRegistrations() {
  std::vector<AppNotificationRegistration> registrations;
  // A registration's name is its sub-key's name, not anything stored inside the sub-key.
  for (const std::u16string& name : ce::RegistrySubKeyNames(HKEY_CURRENT_USER, kAppNotificationsKey)) {
    if (auto registration = ReadRegistration(name)) registrations.push_back(std::move(*registration));
  }
  return registrations;
}

bool HandleAppNotification(LPARAM lParam, BOOL flag, const char16_t* registration) {
  // With lParam 5, flag 1 and registration "Mail" the line is "notification 5 1 Mail"; a null
  // registration gives "notification 5 1".
  std::string line = "notification " + std::to_string(lParam) + " " + std::to_string(flag);
  if (registration != nullptr) line += " " + ce::Utf16ToUtf8(registration);
  return ce::AppendJournalLine(ce::Utf8ToUtf16(line));
}

}  // namespace shell
