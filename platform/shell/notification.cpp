/*
 * Adds and removes tray notifications as registry values under HKEY_CURRENT_USER, each named from
 * a checked, upper-cased class and its identifier. Each change is also logged as a journal line.
 * CanonicalClass validates the class against the braced CLSID shape, and EntryName appends the
 * decimal identifier. Add and remove write the registry before the journal, so a journal failure
 * is reported with the registry change already made.
 */
#include "platform/shell/notification.h"

#include <cerrno>
#include <optional>
#include <string_view>

#include "platform/ce/errno_errors.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/registry/registry.h"

namespace {

// Accepts ASCII hex digits only.
bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); }

// The registry form upper-cased, or none.
std::optional<std::u16string> CanonicalClass(const char16_t* clsid) {
  if (clsid == nullptr) return std::nullopt;
  const std::u16string_view text(clsid);
  // Each X accepts any hex digit; every other position must equal the shape's brace or dash
  // exactly.
  constexpr std::u16string_view kShape = u"{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  if (text.size() != kShape.size()) return std::nullopt;
  std::u16string canonical;
  for (size_t i = 0; i < text.size(); ++i) {
    if (kShape[i] == u'X' ? !IsHexDigit(text[i]) : text[i] != kShape[i]) return std::nullopt;
    // Only lower-case hex letters change. For example, "{0a1b..." becomes "{0A1B...".
    canonical += (text[i] >= u'a' && text[i] <= u'f') ? static_cast<char16_t>(text[i] - u'a' + u'A') : text[i];
  }
  return canonical;
}

std::optional<std::u16string> EntryName(const char16_t* clsid, DWORD id) {
  const std::optional<std::u16string> canonical = CanonicalClass(clsid);
  if (!canonical) return std::nullopt;
  const std::string number = std::to_string(id);
  // to_string yields ASCII digits, so widening each char is exact. For example, id 7 gives "CLASS
  // 7".
  return *canonical + u" " + std::u16string(number.begin(), number.end());
}

// The journal's error when its line cannot be written.
HRESULT Journal(std::u16string_view action, const std::u16string& entry) {
  if (ce::AppendJournalLine(u"notification " + std::u16string(action) + u" " + entry)) return S_OK;
  // errno is read right after the failed append, before any other call can change it.
  return HRESULT_FROM_WIN32(ce::ErrorFromErrno(errno));
}

}  // namespace

HRESULT SHNotificationAdd(const char16_t* clsid, DWORD id) {
  const std::optional<std::u16string> entry = EntryName(clsid, id);
  if (!entry) return E_INVALIDARG;
  // The value's name carries the identity and its data is always 1, so adding the same
  // notification twice leaves one entry.
  const HRESULT hr = RegistrySetDWORD(HKEY_CURRENT_USER, kShownNotificationsKey, entry->c_str(), 1);
  return FAILED(hr) ? hr : Journal(u"show", *entry);
}

HRESULT SHNotificationRemove(const char16_t* clsid, DWORD id) {
  const std::optional<std::u16string> entry = EntryName(clsid, id);
  if (!entry) return E_INVALIDARG;
  HKEY shown = nullptr;
  // A key that cannot be opened is reported like a notification that is not shown.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kShownNotificationsKey, 0, KEY_ALL_ACCESS, &shown) != ERROR_SUCCESS) {
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  const LONG deleted = RegDeleteValueW(shown, entry->c_str());
  // The key is closed before the delete result is checked, so both paths release it.
  RegCloseKey(shown);
  if (deleted != ERROR_SUCCESS) return HRESULT_FROM_WIN32(deleted);
  return Journal(u"remove", *entry);
}

std::vector<std::u16string> ShownNotifications() {
  return ce::RegistryValueNames(HKEY_CURRENT_USER, kShownNotificationsKey);
}
