// One registry key by root and sub-key path, read and written by value name.
// Opened for reading on first use and kept open; writes create the key when
// it does not exist and flush it after every write, and a write that fails
// leaves the registry's error as the thread's last error. Nothing here
// throws or logs.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/strings/bstring.h"
#include "platform/ce/registry/registry.h"

// The value of a binary registry value: its length and its own copy of the bytes.
struct BinaryRegistryData {
  int32_t length = 0;
  uint8_t* data = nullptr;  // null when length is 0

  BinaryRegistryData() = default;
  BinaryRegistryData(const uint8_t* bytes, int32_t count);
  BinaryRegistryData(const BinaryRegistryData& other);
  BinaryRegistryData& operator=(const BinaryRegistryData& other);
  ~BinaryRegistryData();
};

class RegistryKey {
 public:
  // `root` is a predefined root or an open key; nothing is opened yet.
  RegistryKey(HKEY root, Velora::string subKey);
  virtual ~RegistryKey();
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // Opens for reading; a key that could not be opened is tried again on the
  // next call, so a key created later becomes readable.
  bool Open(int force);

  bool ReadString(Velora::string name, Velora::string& value);
  bool ReadDword(Velora::string name, uint32_t& value);
  // Only a non-empty REG_BINARY value; on failure the value stays as it was.
  bool ReadBinary(Velora::string name, BinaryRegistryData& value);
  bool ValueExists(Velora::string name);
  bool ListSubkeys(std::vector<Velora::string>& names);

  bool WriteString(Velora::string name, Velora::string value);
  bool WriteDword(Velora::string name, uint32_t value);
  // Overwrites an existing non-empty REG_BINARY value only; never creates one.
  bool WriteBinary(Velora::string name, const BinaryRegistryData& value);

  HKEY GetRoot() const { return m_root; }
  const Velora::string& GetSubKey() const { return m_subKey; }

 private:
  bool OpenForWrite();

  bool m_openAttempted = false;
  HKEY m_root;
  HKEY m_handle = nullptr;
  Velora::string m_subKey;
};
