/*
 * Routes each call to a per-lifetime provider that is made lazily on first use and kept in a map
 * for the store's life. Numbers that name no lifetime get no provider, so getters answer empty, 0
 * or null and setters answer false. Unique keys come from a counter that only counts up.
 */
#include "services/common/store/store.h"

#include "services/common/store/memory_storage_provider.h"
#include "services/common/store/persistant_storage_provider.h"

namespace Velora::Services {

namespace {

std::unique_ptr<IStorageProvider> MakeProvider(Lifetime lifetime) {
  switch (lifetime) {
    case Lifetime_Application: return std::make_unique<MemoryStorageProvider>();
    case Lifetime_Permanent: return std::make_unique<PersistantStorageProvider>();
    // Any other number, such as one a script passes, yields null, and nothing is kept for it.
    default: return nullptr;
  }
}

}  // namespace

bool Store::SetStringValue(Lifetime lifetime, const Velora::string& name, const Velora::string& value) {
  IStorageProvider* provider = GetProvider(lifetime);
  // The && skips the provider when it is null, so an unknown lifetime reads as a failed set.
  return provider != nullptr && provider->SetStringValue(name, value);
}

Velora::string Store::GetStringValue(Lifetime lifetime, const Velora::string& name) {
  IStorageProvider* provider = GetProvider(lifetime);
  return provider != nullptr ? provider->GetStringValue(name) : Velora::string();
}

bool Store::SetIntValue(Lifetime lifetime, const Velora::string& name, int32_t value) {
  IStorageProvider* provider = GetProvider(lifetime);
  return provider != nullptr && provider->SetIntValue(name, value);
}

int32_t Store::GetIntValue(Lifetime lifetime, const Velora::string& name) {
  IStorageProvider* provider = GetProvider(lifetime);
  return provider != nullptr ? provider->GetIntValue(name) : 0;
}

BinaryRegistryData Store::GetBinaryValue(Lifetime lifetime, const Velora::string& name) {
  // The lifetime asked for, not always the application one: a permanent
  // binary value would otherwise read as missing (or as an unrelated memory
  // value of the same name).
  IStorageProvider* provider = GetProvider(lifetime);
  return provider != nullptr ? provider->GetBinaryValue(name) : BinaryRegistryData();
}

zentrix::event<void()>* Store::GetValueChangedEvent(Lifetime lifetime, const Velora::string& name) {
  IStorageProvider* provider = GetProvider(lifetime);
  return provider != nullptr ? provider->GetValueChangedEvent(name) : nullptr;
}

IStorageProvider* Store::GetProvider(Lifetime lifetime) {
  const auto found = m_providers.find(lifetime);
  if (found != m_providers.end()) return found->second.get();
  std::unique_ptr<IStorageProvider> provider = MakeProvider(lifetime);
  // A null provider is not inserted, so each later call with that number tries again and gets null
  // again.
  if (!provider) return nullptr;
  // The first call for Lifetime_Permanent, for example, builds the registry-backed provider here;
  // later calls find it in the map.
  return m_providers.emplace(lifetime, std::move(provider)).first->second.get();
}

Velora::string Store::CreateUniqueKey() {
  Velora::string key;
  // %u prints the unsigned counter: the first call gives "store_0", the next "store_1".
  key.format(u"store_%u", m_uniqueKeyCounter);
  ++m_uniqueKeyCounter;
  return key;
}

}  // namespace Velora::Services
