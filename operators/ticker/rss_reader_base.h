// RSSReaderBase<T>: the one face the home screen's script sees for every
// ticker source T (Init, Start, Stop, Launch, the switch EnableRSS and the
// event onMessageInfoChange), holding the current item the reader fills.
#pragma once

#include <memory>

#include "foundation/events/event.h"
#include "foundation/io/registry_key.h"
#include "operators/names.h"
#include "operators/ticker/rss_info.h"
#include "services/machine_status/bit_readers.h"
#include "services/machine_status/registryvalue.h"

namespace Zeq::Services::RSSReader {

template <class T>
class RSSReaderBase {
 public:
  using Switch = Velora::Services::RegistryValue<unsigned int, bool>;

  // UI thread, with a dispatcher registered.
  RSSReaderBase()
      : m_settingsKey(std::make_shared<RegistryKey>(HKEY_CURRENT_USER, Velora::Operators::Names::kTickerSettingsKey)),
        EnableRSS(m_settingsKey, u"EnableOnHomeScreen", &Velora::Services::NonZeroReader,
                  &Velora::Services::IdentityUnconverter<unsigned int, bool>) {}
  ~RSSReaderBase() { m_reader.OnChanged.Disconnect(this, &RSSReaderBase::Forward); }
  RSSReaderBase(const RSSReaderBase&) = delete;
  RSSReaderBase& operator=(const RSSReaderBase&) = delete;

  bool Init() { return m_reader.Init(&m_info); }
  // Start and Launch of a reader whose Init did not answer true do nothing.
  void Start() {
    m_reader.OnChanged.Connect(this, &RSSReaderBase::Forward);
    m_reader.Start();
  }
  void Stop() {
    m_reader.Stop();
    m_reader.OnChanged.Disconnect(this, &RSSReaderBase::Forward);
  }
  void Launch() { m_reader.Launch(); }

  const RSSInfo& Info() const { return m_info; }
  const T& Reader() const { return m_reader; }

 private:
  void Forward() { onMessageInfoChange.Fire(&m_info); }

  // Declared before the switch, which is built from it.
  std::shared_ptr<RegistryKey> m_settingsKey;

 public:
  // Read and written by the home screen's script alone.
  Switch EnableRSS;
  zentrix::event<void(RSSInfo*)> onMessageInfoChange;

 private:
  RSSInfo m_info;
  T m_reader;
};

}  // namespace Zeq::Services::RSSReader
