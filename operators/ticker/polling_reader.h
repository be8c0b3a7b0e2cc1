// What the two library readers share: a timer that runs from construction
// with nothing connected, the "Timer" setting that sets its period while the
// reader is initialised, and the fetch that Start connects to its ticks.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/dispatch/timer.h"
#include "foundation/events/event.h"
#include "foundation/io/registry_key.h"
#include "foundation/lua/lua_function.h"
#include "operators/ticker/rss_info.h"
#include "services/machine_status/registryvalue.h"

namespace Zeq::Services::RSSReader {

class PollingReader {
 public:
  PollingReader(const PollingReader&) = delete;
  PollingReader& operator=(const PollingReader&) = delete;

  // Fired after each item the library delivered.
  zentrix::event<void()> OnChanged;

  // Init answered true.
  bool IsInitialised() const { return m_info != nullptr; }
  // The timer's period in whole seconds, and whether it runs.
  int32_t TickPeriod() const { return m_timer->GetInterval() >> 16; }
  bool IsTicking() const { return m_timer->IsRunning(); }

 protected:
  // UI thread, with a dispatcher registered.
  explicit PollingReader(int32_t initialSeconds);
  virtual ~PollingReader();

  // The end of a successful Init: the reader fills `info` from now on, and
  // an existing "Timer" value sets the period now and at each change.
  void Initialised(RSSInfo* info);
  // Connects the fetch to the ticks and starts the timer; `fetchNow` fetches
  // once at once as well.
  void StartPolling(bool fetchNow);
  void StopPolling();
  // A running timer starts again with the new period.
  void SetTickPeriod(int32_t seconds);

  virtual void Fetch() = 0;

  RSSInfo* m_info = nullptr;  // set by Initialised

 private:
  void OnTick(zentrix::timer* timer, LuaFunction context);
  void ApplyTimerValue();

  std::shared_ptr<RegistryKey> m_settingsKey;
  std::unique_ptr<zentrix::timer> m_timer;
  Velora::Services::RegistryValue<unsigned int> m_timerValue;
  bool m_timerHooked = false;
};

}  // namespace Zeq::Services::RSSReader
