// Named values that outlast the program: registry values under HKCU
// "Software\Zeq\Velora" (strings as REG_SZ, integers as REG_DWORD, binaries
// as REG_BINARY). A change by this or any other program reaches the name's
// event through a registry watch and the dispatcher, so listeners always run
// on the UI thread and never inside the setter.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>

#include "platform/ce/registry/registry_notify.h"
#include "services/common/store/storage_provider.h"

namespace Velora::Services {

class PersistantStorageProvider : public IStorageProvider {
 public:
  PersistantStorageProvider();
  // Ends every watch; reports still queued on the dispatcher are dropped unrun.
  ~PersistantStorageProvider() override;
  PersistantStorageProvider(const PersistantStorageProvider&) = delete;
  PersistantStorageProvider& operator=(const PersistantStorageProvider&) = delete;

  // The write's result; nothing is fired here (the watch reports it).
  bool SetStringValue(const Velora::string& name, const Velora::string& value) override;
  Velora::string GetStringValue(const Velora::string& name) override;
  bool SetIntValue(const Velora::string& name, int32_t value) override;
  int32_t GetIntValue(const Velora::string& name) override;
  // Overwrites an existing binary value only (the registry key's rule).
  bool SetBinaryValue(const Velora::string& name, const BinaryRegistryData& data) override;
  BinaryRegistryData GetBinaryValue(const Velora::string& name) override;
  // The first call for a name starts its watch. Throws when no dispatcher is
  // registered: the watch's reports could never reach the UI thread.
  zentrix::event<void()>* GetValueChangedEvent(const Velora::string& name) override;

  // One watched name. The notification and the queued reports refer to it by
  // address, which stays put in the list until the provider is destroyed.
  struct EventInfo {
    HREGNOTIFY notification;
    int32_t ownerId;
    zentrix::event<void()>* event;
  };

 private:
  // On the platform's notification thread: touches only the dispatcher's
  // queue and the record's owner id.
  static void OnValueChanged(HREGNOTIFY notification, void* userData, const BYTE* data, DWORD size);

  std::shared_ptr<RegistryKey> m_key;
  std::list<EventInfo> m_watches;
  std::map<Velora::string, std::unique_ptr<zentrix::event<void()>>> m_events;
};

}  // namespace Velora::Services
