// The platform's registry calls over the store.
#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "platform/ce/registry/registry.h"
#include "platform/ce/registry/registry_store.h"
#include "platform/ce/text.h"

using ce::registry::KeyRef;
using ce::registry::Store;

namespace {

// Null and empty both become an empty view, so the store cannot tell them apart; either one names
// the key itself or its default value.
std::u16string_view View(const char16_t* text) {
  return text == nullptr ? std::u16string_view() : std::u16string_view(text, ce::TextLength(text));
}

// The store of the device root and the key behind a handle.
LONG Begin(HKEY key, std::shared_ptr<Store>* store, KeyRef* ref) {
  *store = Store::Current();
  // A store that failed to open answers every call with the error it kept when it was opened,
  // before the handle is looked at.
  if (!(*store)->ok()) return static_cast<LONG>((*store)->OpenError());
  // Resolve turns the handle into the key it stands for; its error is returned unchanged.
  return (*store)->Resolve(key, ref);
}

// Copies a name with its terminator into a caller's buffer sized in characters.
LONG CopyName(std::u16string_view name, char16_t* buffer, DWORD* size) {
  if (buffer == nullptr || size == nullptr) return ERROR_INVALID_PARAMETER;
  // The terminator is counted: a 5-character name needs *size of at least 6. With 5, the buffer is
  // untouched and *size is not updated.
  if (name.size() + 1 > *size) return ERROR_MORE_DATA;
  std::copy(name.begin(), name.end(), buffer);
  buffer[name.size()] = 0;
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// Hands out a value's type and bytes the way the platform does: a size query
// without a buffer, ERROR_MORE_DATA for a short buffer.
LONG CopyData(DWORD valueType, std::span<const uint8_t> bytes, DWORD* type, BYTE* data, DWORD* size) {
  // A buffer with no size to bound it is refused before anything is written, even *type.
  if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
  if (type != nullptr) *type = valueType;
  // Only the type was asked for.
  if (size == nullptr) return ERROR_SUCCESS;
  const auto needed = static_cast<DWORD>(bytes.size());
  // With data null the call is a size query: *size gets the value's length and nothing is copied.
  if (data != nullptr) {
    // A short buffer is left untouched and *size tells how much to allocate: a 4-byte buffer for a
    // 10-byte value gives ERROR_MORE_DATA and *size 10.
    if (*size < needed) {
      *size = needed;
      return ERROR_MORE_DATA;
    }
    std::copy(bytes.begin(), bytes.end(), data);
  }
  *size = needed;
  return ERROR_SUCCESS;
}

}  // namespace

// Options and access are dropped unread.
LONG RegOpenKeyExW(HKEY key, const char16_t* subKey, DWORD, REGSAM, HKEY* result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<Store> store;
  KeyRef from, opened;
  if (const LONG rc = Begin(key, &store, &from); rc != ERROR_SUCCESS) return rc;
  // Open walks the sub-key path from the resolved key and creates nothing.
  if (const LONG rc = store->Open(from, View(subKey), &opened); rc != ERROR_SUCCESS) return rc;
  *result = store->AddHandle(std::move(opened));
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExW(HKEY key, const char16_t* subKey, DWORD, char16_t*, DWORD, REGSAM, void*, HKEY* result,
                     DWORD* disposition) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<Store> store;
  KeyRef from, created;
  bool isNew = false;
  if (const LONG rc = Begin(key, &store, &from); rc != ERROR_SUCCESS) return rc;
  // Create makes each missing key on the path; isNew picks the disposition reported below.
  if (const LONG rc = store->Create(from, View(subKey), &created, &isNew); rc != ERROR_SUCCESS) return rc;
  *result = store->AddHandle(std::move(created));
  if (disposition != nullptr) *disposition = isNew ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

// Only this call skips the ok() check, so all handle bookkeeping is left to CloseHandle.
LONG RegCloseKey(HKEY key) { return Store::Current()->CloseHandle(key); }

LONG RegQueryValueExW(HKEY key, const char16_t* valueName, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  std::shared_ptr<Store> store;
  KeyRef ref;
  if (const LONG rc = Begin(key, &store, &ref); rc != ERROR_SUCCESS) return rc;
  ce::registry::Value value;
  // The whole value is fetched and CopyData then fits it to the caller's buffer, so a size query
  // also reads the data.
  if (const LONG rc = store->QueryValue(ref, View(valueName), &value); rc != ERROR_SUCCESS) return rc;
  return CopyData(value.type, value.data, type, data, size);
}

LONG RegSetValueExW(HKEY key, const char16_t* valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
  std::shared_ptr<Store> store;
  KeyRef ref;
  if (const LONG rc = Begin(key, &store, &ref); rc != ERROR_SUCCESS) return rc;
  // Type, data and size go to the store as given.
  return store->SetValue(ref, View(valueName), type, data, size);
}

LONG RegDeleteValueW(HKEY key, const char16_t* valueName) {
  std::shared_ptr<Store> store;
  KeyRef ref;
  if (const LONG rc = Begin(key, &store, &ref); rc != ERROR_SUCCESS) return rc;
  return store->DeleteValue(ref, View(valueName));
}

LONG RegDeleteKeyW(HKEY key, const char16_t* subKey) {
  std::shared_ptr<Store> store;
  KeyRef ref;
  if (const LONG rc = Begin(key, &store, &ref); rc != ERROR_SUCCESS) return rc;
  return store->DeleteKey(ref, View(subKey));
}

LONG RegEnumKeyExW(HKEY key, DWORD index, char16_t* name, DWORD* nameSize, DWORD*, char16_t* keyClass, DWORD* classSize,
                   FILETIME* lastWriteTime) {
  const std::shared_ptr<Store> store = Store::Current();
  if (!store->ok()) return static_cast<LONG>(store->OpenError());
  // The raw HKEY goes to the store, and the callback copies the index-th name; a short name buffer
  // makes CopyName's ERROR_MORE_DATA the call's result.
  const LONG rc =
      store->EnumKey(key, index, [&](std::u16string_view found) { return CopyName(found, name, nameSize); });
  if (rc != ERROR_SUCCESS) return rc;
  // Keys carry no class and no write time here.
  if (keyClass != nullptr && classSize != nullptr && *classSize > 0) keyClass[0] = 0;
  // Zeroed only once a name was copied, so on failure the caller's fields keep their contents.
  if (classSize != nullptr) *classSize = 0;
  if (lastWriteTime != nullptr) *lastWriteTime = 0;
  return ERROR_SUCCESS;
}

LONG RegEnumValueW(HKEY key, DWORD index, char16_t* name, DWORD* nameSize, DWORD*, DWORD* type, BYTE* data,
                   DWORD* dataSize) {
  const std::shared_ptr<Store> store = Store::Current();
  if (!store->ok()) return static_cast<LONG>(store->OpenError());
  return store->EnumValue(key, index, [&](const ce::registry::ListedValue& found) {
    // The name is copied first: a short name buffer fails the call before any data is touched.
    if (const LONG rc = CopyName(found.name, name, nameSize); rc != ERROR_SUCCESS) return rc;
    return CopyData(found.type, found.data, type, data, dataSize);
  });
}

LONG RegQueryInfoKeyW(HKEY key, char16_t* keyClass, DWORD* classSize, DWORD*, DWORD* subKeys, DWORD* maxSubKeyLength,
                      DWORD* maxClassLength, DWORD* values, DWORD* maxValueNameLength, DWORD* maxValueLength,
                      DWORD* securityDescriptor, FILETIME* lastWriteTime) {
  const std::shared_ptr<Store> store = Store::Current();
  if (!store->ok()) return static_cast<LONG>(store->OpenError());
  ce::registry::KeyInfo info;
  if (const LONG rc = store->QueryInfo(key, &info); rc != ERROR_SUCCESS) return rc;
  // Class, class length, security descriptor and write time are always zero; only the counts and
  // maximum lengths come from the store.
  if (keyClass != nullptr && classSize != nullptr && *classSize > 0) keyClass[0] = 0;
  if (classSize != nullptr) *classSize = 0;
  if (subKeys != nullptr) *subKeys = info.subKeys;
  if (maxSubKeyLength != nullptr) *maxSubKeyLength = info.maxSubKeyLength;
  if (maxClassLength != nullptr) *maxClassLength = 0;
  if (values != nullptr) *values = info.values;
  if (maxValueNameLength != nullptr) *maxValueNameLength = info.maxValueNameLength;
  if (maxValueLength != nullptr) *maxValueLength = info.maxValueLength;
  if (securityDescriptor != nullptr) *securityDescriptor = 0;
  if (lastWriteTime != nullptr) *lastWriteTime = 0;
  return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY key) {
  std::shared_ptr<Store> store;
  KeyRef ref;
  if (const LONG rc = Begin(key, &store, &ref); rc != ERROR_SUCCESS) return rc;
  // Begin only rejects a bad handle; Flush takes no key, so it covers all of the store's writes,
  // not just this key's.
  return store->Flush();
}

namespace ce {

HRESULT RegistrySetValues(HKEY key, const char16_t* subKey, std::span<const RegistryValue> values) {
  std::shared_ptr<Store> store;
  KeyRef from;
  if (const LONG rc = Begin(key, &store, &from); rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
  std::vector<ce::registry::ValueWrite> writes;
  writes.reserve(values.size());
  // Names and bytes stay views into the caller's memory, so the values must stay alive until
  // SetValues returns.
  for (const RegistryValue& value : values) writes.push_back({View(value.name), value.type, value.data});
  // The whole set reaches the store as one call; ERROR_SUCCESS becomes S_OK.
  return HRESULT_FROM_WIN32(store->SetValues(from, View(subKey), writes));
}

RegistryMark RegistryChangeMark() {
  const std::shared_ptr<Store> store = Store::Current();
  // No ok() check: a mark is taken even from a store that failed to open. serial() fills the field
  // tied to the store in use and ChangeCount() the one that moves with writes.
  return {store->serial(), store->ChangeCount()};
}

}  // namespace ce
