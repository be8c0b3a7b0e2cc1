// How each kind of stored value is read and written through the shared
// registry key: DWORD, text, and binary data (only an existing non-empty
// REG_BINARY value is read or overwritten).
#pragma once

#include "foundation/io/registry_key.h"
#include "foundation/strings/bstring.h"

namespace Velora::Services {

template <class Storage>
struct RegistryStorage;

template <>
struct RegistryStorage<unsigned int> {
  static bool Read(RegistryKey& key, const Velora::string& name, unsigned int& value) {
    return key.ReadDword(name, value);
  }
  static bool Write(RegistryKey& key, const Velora::string& name, unsigned int value) {
    return key.WriteDword(name, value);
  }
};

template <>
struct RegistryStorage<Velora::string> {
  static bool Read(RegistryKey& key, const Velora::string& name, Velora::string& value) {
    return key.ReadString(name, value);
  }
  static bool Write(RegistryKey& key, const Velora::string& name, const Velora::string& value) {
    return key.WriteString(name, value);
  }
};

template <>
struct RegistryStorage<BinaryRegistryData> {
  static bool Read(RegistryKey& key, const Velora::string& name, BinaryRegistryData& value) {
    return key.ReadBinary(name, value);
  }
  static bool Write(RegistryKey& key, const Velora::string& name, const BinaryRegistryData& value) {
    return key.WriteBinary(name, value);
  }
};

}  // namespace Velora::Services
