// The phone's registry: HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER trees kept in
// registry.db on the device root, shared by every process that uses the same
// root. Key paths and value names ignore the case of ASCII letters and keep
// the case they were first written with. The calls follow the platform's
// own, with UTF-16 text and 32-bit types.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/types.h"

// Predefined roots.
inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(uintptr_t{0x80000000});
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(uintptr_t{0x80000001});
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(uintptr_t{0x80000002});

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

// Access rights are accepted and not enforced: the phone's registry has none.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Longest key name, in characters without the terminator.
constexpr DWORD kMaxRegistryKeyName = 255;

// A sub-key path is "\"-separated and relative to the given key; a leading "\"
// is ignored. Null or empty names the key itself; a null or empty value name
// is the key's default value.
// A write waits for another process's write to end, and fails with ERROR_BUSY
// when that process holds the registry's write lock for longer than 10 s.
// A call that cannot use registry.db fails with why: ERROR_DISK_FULL,
// ERROR_TOO_MANY_OPEN_FILES, ERROR_ACCESS_DENIED, ERROR_PATH_NOT_FOUND (no
// device root), and ERROR_BADDB only for a damaged registry.db. On a full
// disk what is stored is still read; writes fail with ERROR_DISK_FULL.
LONG RegOpenKeyExW(HKEY key, const char16_t* subKey, DWORD options, REGSAM access, HKEY* result);
// Creates every missing key on the path.
LONG RegCreateKeyExW(HKEY key, const char16_t* subKey, DWORD reserved, char16_t* keyClass, DWORD options, REGSAM access,
                     void* security, HKEY* result, DWORD* disposition);
LONG RegCloseKey(HKEY key);

// With data null and size given: the type and size. With a buffer smaller than
// the value: ERROR_MORE_DATA, the size needed, the buffer untouched.
LONG RegQueryValueExW(HKEY key, const char16_t* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegSetValueExW(HKEY key, const char16_t* valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValueW(HKEY key, const char16_t* valueName);
// Deletes the key with everything below it.
LONG RegDeleteKeyW(HKEY key, const char16_t* subKey);

// Sub-keys and values in order of their names (ignoring ASCII case);
// ERROR_NO_MORE_ITEMS past the last. Name sizes are in characters: in, the
// buffer's; out, the name's without terminator.
LONG RegEnumKeyExW(HKEY key, DWORD index, char16_t* name, DWORD* nameSize, DWORD* reserved, char16_t* keyClass,
                   DWORD* classSize, FILETIME* lastWriteTime);
LONG RegEnumValueW(HKEY key, DWORD index, char16_t* name, DWORD* nameSize, DWORD* reserved, DWORD* type, BYTE* data,
                   DWORD* dataSize);
LONG RegQueryInfoKeyW(HKEY key, char16_t* keyClass, DWORD* classSize, DWORD* reserved, DWORD* subKeys,
                      DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values, DWORD* maxValueNameLength,
                      DWORD* maxValueLength, DWORD* securityDescriptor, FILETIME* lastWriteTime);
// Makes what was written durable on disk.
LONG RegFlushKey(HKEY key);

// The operating-system services library's helpers. A null sub-key means the
// key itself; the setters create a missing sub-key, and a setter the registry
// refuses also leaves the refusal's error as the thread's last error.
HRESULT RegistryGetDWORD(HKEY key, const char16_t* subKey, const char16_t* valueName, DWORD* data);
// cchData is the buffer's size in characters, terminator included; a longer
// text fails with HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER).
HRESULT RegistryGetString(HKEY key, const char16_t* subKey, const char16_t* valueName, char16_t* data, UINT cchData);
HRESULT RegistrySetDWORD(HKEY key, const char16_t* subKey, const char16_t* valueName, DWORD data);
HRESULT RegistrySetString(HKEY key, const char16_t* subKey, const char16_t* valueName, const char16_t* data);

namespace ce {

// A text value read at its own size, up to its first terminator (a stored
// text may or may not carry one); REG_SZ or REG_EXPAND_SZ only.
HRESULT RegistryReadString(HKEY key, const char16_t* subKey, const char16_t* valueName, std::u16string* text);

// A mark of the registry's state, for a reader that keeps what it read: a
// later mark equals it only while no process has written to the registry
// since and the same device root's registry is in use. Taken before the
// read, so that a write during the read moves the next mark.
struct RegistryMark {
  uint64_t store = 0;
  uint64_t changes = 0;
  bool operator==(const RegistryMark&) const = default;
};
RegistryMark RegistryChangeMark();

// One value of RegistrySetValues: its name (null or empty for the key's
// default value), type and bytes.
struct RegistryValue {
  const char16_t* name = nullptr;
  DWORD type = REG_NONE;
  std::span<const uint8_t> data;
};

// Sets every value on `subKey` in one write that also creates what is missing
// of the sub-key: another process reads all of it or none, and the write is
// made durable once rather than once a key and a value.
HRESULT RegistrySetValues(HKEY key, const char16_t* subKey, std::span<const RegistryValue> values);

// The names of the key's sub-keys, or of its values, in their stored order;
// none when the key cannot be opened.
std::vector<std::u16string> RegistrySubKeyNames(HKEY key, const char16_t* subKey);
std::vector<std::u16string> RegistryValueNames(HKEY key, const char16_t* subKey);

}  // namespace ce
