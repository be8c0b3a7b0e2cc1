// The services library's registry helpers, over the platform's calls.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/ce/last_error.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"

namespace {

// Opens `subKey` under `key` (the key itself when null); `create` makes it
// when missing. The handle is closed when the scope ends.
class SubKey {
 public:
  SubKey(HKEY key, const char16_t* subKey, bool create) {
    if (subKey == nullptr) {
      key_ = key;
      return;
    }
    rc_ = create ? RegCreateKeyExW(key, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened_, nullptr)
                 : RegOpenKeyExW(key, subKey, 0, KEY_READ, &opened_);
    key_ = opened_;
  }
  ~SubKey() {
    if (opened_ != nullptr) RegCloseKey(opened_);
  }
  SubKey(const SubKey&) = delete;
  SubKey& operator=(const SubKey&) = delete;

  LONG result() const { return rc_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
  HKEY opened_ = nullptr;
  LONG rc_ = ERROR_SUCCESS;
};

// The names one enumeration call gives, index by index, until it fails.
template <class Enumerate>
std::vector<std::u16string> EnumeratedNames(HKEY key, const char16_t* subKey, Enumerate enumerate) {
  std::vector<std::u16string> names;
  SubKey k(key, subKey, false);
  if (k.result() != ERROR_SUCCESS) return names;
  char16_t name[kMaxRegistryKeyName + 1];
  for (DWORD index = 0;; ++index) {
    DWORD size = kMaxRegistryKeyName + 1;
    if (enumerate(k.get(), index, name, &size) != ERROR_SUCCESS) break;
    names.emplace_back(name, size);
  }
  return names;
}

// A setter's answer for the registry's `rc`; a refusal is also left as the
// thread's last error, for callers that answer only whether they wrote.
HRESULT WriteResult(LONG rc) {
  if (rc != ERROR_SUCCESS) SetLastError(static_cast<DWORD>(rc));
  return HRESULT_FROM_WIN32(rc);
}

}  // namespace

HRESULT RegistryGetDWORD(HKEY key, const char16_t* subKey, const char16_t* valueName, DWORD* data) {
  if (data == nullptr) return E_INVALIDARG;
  SubKey k(key, subKey, false);
  if (k.result() != ERROR_SUCCESS) return HRESULT_FROM_WIN32(k.result());
  DWORD type = 0, value = 0, size = sizeof value;
  const LONG rc = RegQueryValueExW(k.get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
  if (type != REG_DWORD || size != sizeof value) return E_INVALIDARG;
  *data = value;
  return S_OK;
}

HRESULT RegistryGetString(HKEY key, const char16_t* subKey, const char16_t* valueName, char16_t* data, UINT cchData) {
  if (data == nullptr || cchData == 0) return E_INVALIDARG;
  std::u16string text;
  if (const HRESULT hr = ce::RegistryReadString(key, subKey, valueName, &text); FAILED(hr)) return hr;
  if (text.size() + 1 > cchData) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(data, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  return S_OK;
}

namespace ce {

HRESULT RegistryReadString(HKEY key, const char16_t* subKey, const char16_t* valueName, std::u16string* text) {
  if (text == nullptr) return E_INVALIDARG;
  SubKey k(key, subKey, false);
  if (k.result() != ERROR_SUCCESS) return HRESULT_FROM_WIN32(k.result());
  DWORD type = 0, size = 0;
  LONG rc = RegQueryValueExW(k.get(), valueName, nullptr, &type, nullptr, &size);
  std::u16string read;
  // A writer may grow the value between the size and the read: read again at
  // its new size.
  while (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
    if (type != REG_SZ && type != REG_EXPAND_SZ) return E_INVALIDARG;
    read.assign((size + 1) / 2, u'\0');
    rc = RegQueryValueExW(k.get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(read.data()), &size);
    if (rc == ERROR_SUCCESS) break;
  }
  if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
  if (type != REG_SZ && type != REG_EXPAND_SZ) return E_INVALIDARG;
  // A stored text may or may not carry its terminator.
  read.resize(std::min<size_t>(size / 2, ce::TextLength(read.c_str())));
  *text = std::move(read);
  return S_OK;
}

std::vector<std::u16string> RegistrySubKeyNames(HKEY key, const char16_t* subKey) {
  return EnumeratedNames(key, subKey, [](HKEY opened, DWORD index, char16_t* name, DWORD* size) {
    return RegEnumKeyExW(opened, index, name, size, nullptr, nullptr, nullptr, nullptr);
  });
}

std::vector<std::u16string> RegistryValueNames(HKEY key, const char16_t* subKey) {
  return EnumeratedNames(key, subKey, [](HKEY opened, DWORD index, char16_t* name, DWORD* size) {
    return RegEnumValueW(opened, index, name, size, nullptr, nullptr, nullptr, nullptr);
  });
}

}  // namespace ce

HRESULT RegistrySetDWORD(HKEY key, const char16_t* subKey, const char16_t* valueName, DWORD data) {
  SubKey k(key, subKey, true);
  if (k.result() != ERROR_SUCCESS) return WriteResult(k.result());
  return WriteResult(
      RegSetValueExW(k.get(), valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data));
}

HRESULT RegistrySetString(HKEY key, const char16_t* subKey, const char16_t* valueName, const char16_t* data) {
  if (data == nullptr) return E_INVALIDARG;
  SubKey k(key, subKey, true);
  if (k.result() != ERROR_SUCCESS) return WriteResult(k.result());
  const auto bytes = static_cast<DWORD>((ce::TextLength(data) + 1) * sizeof(char16_t));
  return WriteResult(RegSetValueExW(k.get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), bytes));
}
