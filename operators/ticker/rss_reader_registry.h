// RSSReader_Registry: the ticker an outside program writes into the ticker
// settings. The program writes an item's values and then changes "Id"; each
// change of "Id" makes the reader read the item afresh.
#pragma once

#include <memory>

#include "foundation/events/event.h"
#include "foundation/io/registry_key.h"
#include "operators/ticker/rss_info.h"
#include "services/machine_status/registryvalue.h"

namespace Zeq::Services::RSSReader {

class RSSReader_Registry {
 public:
  // UI thread, with a dispatcher registered.
  RSSReader_Registry();
  ~RSSReader_Registry();
  RSSReader_Registry(const RSSReader_Registry&) = delete;
  RSSReader_Registry& operator=(const RSSReader_Registry&) = delete;

  // Fired after a refresh that found a text to scroll.
  zentrix::event<void()> OnChanged;

  // Starts the outside program ("hidden") and reads the item once.
  bool Init(RSSInfo* info);
  // Follows "Id" and tells the program to write ("Enable" 1).
  void Start();
  void Stop();
  // Starts the outside program with the item's id.
  void Launch();

 private:
  void Refresh();

  std::shared_ptr<RegistryKey> m_settingsKey;
  RSSInfo* m_info = nullptr;  // set by Init
  using Text = Velora::Services::RegistryValue<Velora::string>;
  using Number = Velora::Services::RegistryValue<unsigned int>;
  Text m_title{m_settingsKey, u"Title"};
  Text m_description{m_settingsKey, u"Description"};
  Text m_dateTime{m_settingsKey, u"DateTime"};
  Text m_channel{m_settingsKey, u"Channel"};
  Number m_id{m_settingsKey, u"Id"};
  Number m_enable{m_settingsKey, u"Enable"};
};

}  // namespace Zeq::Services::RSSReader
