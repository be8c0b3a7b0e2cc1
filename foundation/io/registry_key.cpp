/*
 * Reads and writes the values of one registry key through a handle opened on first use and reused
 * afterwards. BinaryRegistryData owns a fast_malloc copy of its bytes; CopyBytes turns a count of
 * zero or less into a null pointer and a failed allocation into bad_alloc. Every read goes through
 * Open, which caches the handle, and every write through OpenForWrite, which creates the key only
 * when opening fails, followed by RegFlushKey. Written turns a registry code into a bool and
 * leaves a refusal as the thread's last error.
 */
#include "foundation/io/registry_key.h"

#include <algorithm>
#include <utility>

#include "platform/ce/last_error.h"
#include "platform/lua/fast_alloc.h"

namespace {

// ReadString's buffer capacity in char16_t units, handed to RegistryGetString as the buffer's
// size.
constexpr UINT kStringBuffer = 8192;

uint8_t* CopyBytes(const uint8_t* bytes, int32_t count) {
  // Zero or negative counts copy nothing and give null, matching the constructor's length clamped
  // to 0.
  if (count <= 0) return nullptr;
  auto* copy = static_cast<uint8_t*>(fast_malloc(static_cast<size_t>(count)));
  if (copy == nullptr) throw std::bad_alloc();
  std::copy_n(bytes, count, copy);
  return copy;
}

// Whether the registry did it; a refusal is left as the thread's last error.
bool Written(LONG rc) {
  if (rc == ERROR_SUCCESS) return true;
  SetLastError(static_cast<DWORD>(rc));
  return false;
}

}  // namespace

BinaryRegistryData::BinaryRegistryData(const uint8_t* bytes, int32_t count)
    : length(std::max(count, 0)), data(CopyBytes(bytes, count)) {}

BinaryRegistryData::BinaryRegistryData(const BinaryRegistryData& other)
    : length(other.length), data(CopyBytes(other.data, other.length)) {}

BinaryRegistryData& BinaryRegistryData::operator=(const BinaryRegistryData& other) {
  if (this != &other) {
    // Copied before the old bytes are freed, so a throwing allocation leaves this object
    // unchanged.
    uint8_t* copy = CopyBytes(other.data, other.length);
    fast_free(data);
    data = copy;
    length = other.length;
  }
  return *this;
}

BinaryRegistryData::~BinaryRegistryData() { fast_free(data); }

RegistryKey::RegistryKey(HKEY root, Velora::string subKey) : m_root(root), m_subKey(std::move(subKey)) {}

RegistryKey::~RegistryKey() {
  if (m_openAttempted && m_handle != nullptr) RegCloseKey(m_handle);
}

bool RegistryKey::Open(int) {
  // An open handle is reused as is; the argument is ignored.
  if (m_handle != nullptr) return true;
  m_openAttempted = true;
  return RegOpenKeyExW(m_root, m_subKey.c_str(), 0, KEY_READ, &m_handle) == ERROR_SUCCESS;
}

bool RegistryKey::OpenForWrite() {
  if (Open(0)) return true;
  // Reached only when opening for reading failed; the created key's handle is kept like an opened
  // one.
  return Written(RegCreateKeyExW(m_root, m_subKey.c_str(), 0, nullptr, 0, 0, nullptr, &m_handle, nullptr));
}

bool RegistryKey::ReadString(Velora::string name, Velora::string& value) {
  if (!Open(0)) return false;
  std::vector<char16_t> buffer(kStringBuffer);
  if (RegistryGetString(m_handle, nullptr, name.c_str(), buffer.data(), kStringBuffer) != S_OK) return false;
  // Assigned from the null-terminated buffer, so the text ends at the first null unit.
  value = buffer.data();
  return true;
}

bool RegistryKey::ReadDword(Velora::string name, uint32_t& value) {
  if (!Open(0)) return false;
  DWORD read = 0;
  if (RegistryGetDWORD(m_handle, nullptr, name.c_str(), &read) != S_OK) return false;
  value = read;
  return true;
}

bool RegistryKey::ReadBinary(Velora::string name, BinaryRegistryData& value) {
  if (!Open(0)) return false;
  DWORD type = 0, size = 0;
  // This first query passes no data buffer and only learns the value's type and size.
  if (RegQueryValueExW(m_handle, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_BINARY ||
      size == 0) {
    return false;
  }
  // Read into a buffer of our own: a failure leaves the caller's value as it was.
  std::vector<uint8_t> bytes(size);
  if (RegQueryValueExW(m_handle, name.c_str(), nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS ||
      type != REG_BINARY || size == 0) {
    return false;
  }
  // Assignment copies the bytes into the caller's object's own block.
  value = BinaryRegistryData(bytes.data(), static_cast<int32_t>(size));
  return true;
}

bool RegistryKey::ValueExists(Velora::string name) {
  return Open(0) && RegQueryValueExW(m_handle, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool RegistryKey::ListSubkeys(std::vector<Velora::string>& names) {
  if (!Open(0)) return false;
  char16_t name[256];
  for (DWORD index = 0;; ++index) {
    // Reset on each round because the call overwrites size with the length of the name it
    // returned.
    DWORD size = 256;
    // Any error, including running out of subkeys, ends the loop; the method still answers true
    // with the names gathered so far.
    if (RegEnumKeyExW(m_handle, index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, static_cast<int32_t>(size));
  }
  return true;
}

bool RegistryKey::WriteString(Velora::string name, Velora::string value) {
  if (!OpenForWrite()) return false;
  // The setter leaves its refusal as the last error.
  const bool written = RegistrySetString(m_handle, nullptr, name.c_str(), value.c_str()) == S_OK;
  // Flushed even when the setter failed; a refused flush replaces the setter's last error with its
  // own.
  return Written(RegFlushKey(m_handle)) && written;
}

bool RegistryKey::WriteDword(Velora::string name, uint32_t value) {
  if (!OpenForWrite()) return false;
  // The setter leaves its refusal as the last error.
  const bool written = RegistrySetDWORD(m_handle, nullptr, name.c_str(), value) == S_OK;
  return Written(RegFlushKey(m_handle)) && written;
}

bool RegistryKey::WriteBinary(Velora::string name, const BinaryRegistryData& value) {
  if (!OpenForWrite()) return false;
  DWORD type = 0, size = 0;
  // The existing value is checked first: a missing, non-binary or empty value stops the write
  // before anything is set.
  if (RegQueryValueExW(m_handle, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_BINARY ||
      size == 0) {
    return false;
  }
  const bool written = Written(
      RegSetValueExW(m_handle, name.c_str(), 0, REG_BINARY, value.data, static_cast<DWORD>(std::max(value.length, 0))));
  return Written(RegFlushKey(m_handle)) && written;
}
