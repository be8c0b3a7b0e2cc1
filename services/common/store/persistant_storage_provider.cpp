#include "services/common/store/persistant_storage_provider.h"

#include "foundation/dispatch/dispatcher.h"

namespace Velora::Services {

namespace {

constexpr char16_t kSubKey[] = u"Software\\Zeq\\Velora";

}  // namespace

PersistantStorageProvider::PersistantStorageProvider()
    : m_key(std::make_shared<RegistryKey>(HKEY_CURRENT_USER, Velora::string(kSubKey))) {}

PersistantStorageProvider::~PersistantStorageProvider() {
  Dispatcher* dispatcher = Dispatcher::TryInstance();
  for (EventInfo& watch : m_watches) {
    // Closed first: once closed, no report can queue a new fire behind the
    // cancel below.
    if (watch.notification != nullptr) RegistryCloseNotification(watch.notification);
    if (dispatcher != nullptr) dispatcher->Cancel(watch.ownerId);
    watch.event = nullptr;
  }
}

bool PersistantStorageProvider::SetStringValue(const Velora::string& name, const Velora::string& value) {
  return m_key->WriteString(name, value);
}

Velora::string PersistantStorageProvider::GetStringValue(const Velora::string& name) {
  Velora::string value;
  if (!m_key->ReadString(name, value)) return Velora::string();
  return value;
}

bool PersistantStorageProvider::SetIntValue(const Velora::string& name, int32_t value) {
  return m_key->WriteDword(name, static_cast<uint32_t>(value));
}

int32_t PersistantStorageProvider::GetIntValue(const Velora::string& name) {
  uint32_t value = 0;
  if (!m_key->ReadDword(name, value)) return 0;
  return static_cast<int32_t>(value);
}

bool PersistantStorageProvider::SetBinaryValue(const Velora::string& name, const BinaryRegistryData& data) {
  return m_key->WriteBinary(name, data);
}

BinaryRegistryData PersistantStorageProvider::GetBinaryValue(const Velora::string& name) {
  BinaryRegistryData value;
  m_key->ReadBinary(name, value);
  return value;
}

zentrix::event<void()>* PersistantStorageProvider::GetValueChangedEvent(const Velora::string& name) {
  const auto found = m_events.find(name);
  if (found != m_events.end()) return found->second.get();
  // The owner id first: without a dispatcher nothing is kept half-made.
  const int32_t ownerId = Dispatcher::Instance().NewOwnerId();
  zentrix::event<void()>* event =
      m_events.emplace(name, std::make_unique<zentrix::event<void()>>()).first->second.get();
  EventInfo& watch = m_watches.emplace_back(EventInfo{nullptr, ownerId, event});
  // Left unchecked: a name that cannot be watched keeps an event that never
  // fires, which is all a listener could be told anyway.
  RegistryNotifyCallback(
      HKEY_CURRENT_USER, kSubKey, name.c_str(), OnValueChanged, &watch, nullptr, &watch.notification);
  return event;
}

void PersistantStorageProvider::OnValueChanged(HREGNOTIFY, void* userData, const BYTE*, DWORD) {
  auto* watch = static_cast<EventInfo*>(userData);
  // Fired from the queue, never here: listeners belong to the UI thread, and
  // the destructor's cancel drops a fire still waiting once the record goes.
  Dispatcher::Post(watch->ownerId, [watch] {
    if (watch->event != nullptr) watch->event->Fire();
  });
}

}  // namespace Velora::Services
