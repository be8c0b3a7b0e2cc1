// The program's named values in two lifetimes, shared through
// boost::intrusive_ptr (the application holds the one store). Native code
// and scripts read, write and watch the same values through it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "foundation/base/ref_counted.h"
#include "services/common/lifetime.h"
#include "services/common/store/storage_provider.h"

namespace Velora::Services {

class Store : public RefCounted {
 public:
  Store() = default;
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Setters answer the provider's result (false for a refused set, a failed
  // write or a lifetime without a provider) so that native callers can tell.
  bool SetStringValue(Lifetime lifetime, const Velora::string& name, const Velora::string& value);
  Velora::string GetStringValue(Lifetime lifetime, const Velora::string& name);
  bool SetIntValue(Lifetime lifetime, const Velora::string& name, int32_t value);
  int32_t GetIntValue(Lifetime lifetime, const Velora::string& name);
  BinaryRegistryData GetBinaryValue(Lifetime lifetime, const Velora::string& name);
  // Null for a lifetime without a provider.
  zentrix::event<void()>* GetValueChangedEvent(Lifetime lifetime, const Velora::string& name);

  // The provider of Lifetime_Application or Lifetime_Permanent, made on first
  // request; null for any other number (scripts may pass any).
  IStorageProvider* GetProvider(Lifetime lifetime);

  // "store_0", "store_1", ...: never repeated within a run.
  Velora::string CreateUniqueKey();

 private:
  std::map<int32_t, std::unique_ptr<IStorageProvider>> m_providers;
  uint32_t m_uniqueKeyCounter = 0;
};

}  // namespace Velora::Services
