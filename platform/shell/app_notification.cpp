#include "platform/shell/app_notification.h"

#include <optional>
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
  if (!value || !reserved1 || !program || !executable || !reserved2 || !flags || !reserved3) return std::nullopt;
  return AppNotificationRegistration{
      name, *value, AppNotificationRecord{*reserved1, *program, *executable, *reserved2, *flags, *reserved3}};
}

}  // namespace

bool RegisterAppNotification(const char16_t* name, DWORD value, const AppNotificationRecord& record) {
  if (name == nullptr || *name == u'\0' || std::u16string_view(name).find(u'\\') != std::u16string_view::npos) {
    return false;
  }
  const std::u16string key = RegistrationKey(name);
  const char16_t* const k = key.c_str();
  // The value goes last, so that no reader finds a first registration whose
  // record is not written yet.
  return SUCCEEDED(RegistrySetDWORD(HKEY_CURRENT_USER, k, kReserved1Name, record.reserved1)) &&
         SUCCEEDED(RegistrySetString(HKEY_CURRENT_USER, k, kProgramName, record.name.c_str())) &&
         SUCCEEDED(RegistrySetString(HKEY_CURRENT_USER, k, kExecutableName, record.executable.c_str())) &&
         SUCCEEDED(RegistrySetDWORD(HKEY_CURRENT_USER, k, kReserved2Name, record.reserved2)) &&
         SUCCEEDED(RegistrySetDWORD(HKEY_CURRENT_USER, k, kFlagsName, record.flags)) &&
         SUCCEEDED(RegistrySetDWORD(HKEY_CURRENT_USER, k, kReserved3Name, record.reserved3)) &&
         SUCCEEDED(RegistrySetDWORD(HKEY_CURRENT_USER, k, kValueName, value));
}

std::vector<AppNotificationRegistration> AppNotificationRegistrations() {
  std::vector<AppNotificationRegistration> registrations;
  for (const std::u16string& name : ce::RegistrySubKeyNames(HKEY_CURRENT_USER, kAppNotificationsKey)) {
    if (auto registration = ReadRegistration(name)) registrations.push_back(std::move(*registration));
  }
  return registrations;
}

bool HandleAppNotification(LPARAM lParam, BOOL flag, const char16_t* registration) {
  std::string line = "notification " + std::to_string(lParam) + " " + std::to_string(flag);
  if (registration != nullptr) line += " " + ce::Utf16ToUtf8(registration);
  return ce::AppendJournalLine(ce::Utf8ToUtf16(line));
}

}  // namespace shell
