// Named values that last while the program runs. A set fires the name's
// event at once, on every set, whether the value changed or not.
#pragma once

#include <map>
#include <memory>

#include "services/common/store/storage_provider.h"

namespace Velora::Services {

class MemoryStorageProvider : public IStorageProvider {
 public:
  MemoryStorageProvider() = default;
  MemoryStorageProvider(const MemoryStorageProvider&) = delete;
  MemoryStorageProvider& operator=(const MemoryStorageProvider&) = delete;

  // Each setter refuses (false, nothing stored, nothing fired) a name that
  // already holds a value of another kind.
  bool SetStringValue(const Velora::string& name, const Velora::string& value) override;
  Velora::string GetStringValue(const Velora::string& name) override;
  bool SetIntValue(const Velora::string& name, int32_t value) override;
  int32_t GetIntValue(const Velora::string& name) override;
  // A binary set over a binary value replaces it.
  bool SetBinaryValue(const Velora::string& name, const BinaryRegistryData& data) override;
  BinaryRegistryData GetBinaryValue(const Velora::string& name) override;
  zentrix::event<void()>* GetValueChangedEvent(const Velora::string& name) override;

 private:
  void FireChanged(const Velora::string& name);

  std::map<Velora::string, std::unique_ptr<zentrix::event<void()>>> m_events;
  std::map<Velora::string, Velora::string> m_strings;
  std::map<Velora::string, int32_t> m_ints;
  std::map<Velora::string, std::unique_ptr<BinaryRegistryData>> m_binaries;
};

}  // namespace Velora::Services
