/*
 * Keeps strings, integers and binaries in separate maps keyed by name. Each setter checks the
 * other two maps first, so one name never holds two kinds. Change events sit in a fourth map and
 * are made only on request. A successful set fires the name's event synchronously, after the value
 * is stored.
 */
#include "services/common/store/memory_storage_provider.h"

#include "platform/ce/debug_output.h"

namespace Velora::Services {

bool MemoryStorageProvider::SetStringValue(const Velora::string& name, const Velora::string& value) {
  // A string over an existing string is simply replaced; only an integer or binary under this name
  // refuses.
  if (m_ints.contains(name) || m_binaries.contains(name)) return false;
  m_strings[name] = value;
  FireChanged(name);
  return true;
}

Velora::string MemoryStorageProvider::GetStringValue(const Velora::string& name) {
  const auto found = m_strings.find(name);
  // A read never inserts: a missing name gives an empty string and leaves the map unchanged.
  return found == m_strings.end() ? Velora::string() : found->second;
}

bool MemoryStorageProvider::SetIntValue(const Velora::string& name, int32_t value) {
  NKDbgPrintfW(u"MemoryStorageProvider::SetIntValue: %ls %i\n", name.c_str(), value);
  if (m_strings.contains(name) || m_binaries.contains(name)) return false;
  m_ints[name] = value;
  FireChanged(name);
  return true;
}

int32_t MemoryStorageProvider::GetIntValue(const Velora::string& name) {
  NKDbgPrintfW(u"MemoryStorageProvider::GetIntValue: %ls\n", name.c_str());
  const auto found = m_ints.find(name);
  return found == m_ints.end() ? 0 : found->second;
}

bool MemoryStorageProvider::SetBinaryValue(const Velora::string& name, const BinaryRegistryData& data) {
  if (m_ints.contains(name) || m_strings.contains(name)) return false;
  // The map owns a heap copy of data, and GetBinaryValue hands back a further copy.
  m_binaries[name] = std::make_unique<BinaryRegistryData>(data);
  FireChanged(name);
  return true;
}

BinaryRegistryData MemoryStorageProvider::GetBinaryValue(const Velora::string& name) {
  const auto found = m_binaries.find(name);
  return found == m_binaries.end() ? BinaryRegistryData() : *found->second;
}

zentrix::event<void()>* MemoryStorageProvider::GetValueChangedEvent(const Velora::string& name) {
  const auto found = m_events.find(name);
  if (found != m_events.end()) return found->second.get();
  // Returned pointers stay valid because map nodes never move and each event lives behind its
  // unique_ptr.
  return m_events.emplace(name, std::make_unique<zentrix::event<void()>>()).first->second.get();
}

void MemoryStorageProvider::FireChanged(const Velora::string& name) {
  // Events exist only for names somebody watches; a set on any other name
  // must not create one.
  const auto found = m_events.find(name);
  if (found != m_events.end()) found->second->Fire();
}

}  // namespace Velora::Services
