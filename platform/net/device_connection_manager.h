// The connection manager of the simulated phone: connections follow the
// device's network state (device_net_state.h), which any process may change;
// a registry watch carries each change of the link to the owners of held
// connections. Every attempt and release is a line of net.log.
#pragma once

#include <map>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/registry/registry_notify.h"
#include "platform/net/connection_manager.h"
#include "platform/net/device_net_state.h"

namespace net {

class DeviceConnectionManager : public ConnectionManagerApi {
 public:
  DeviceConnectionManager();
  // Ends the watch; once it returns the listener is not called again.
  ~DeviceConnectionManager() override;
  DeviceConnectionManager(const DeviceConnectionManager&) = delete;
  DeviceConnectionManager& operator=(const DeviceConnectionManager&) = delete;

  bool ApiReady(std::chrono::milliseconds timeout) override;
  EstablishResult EstablishSync(uint32_t flags, std::u16string_view destination, uint32_t priority, uint32_t param,
                                std::chrono::milliseconds timeout) override;
  void Release(ConnectionHandle handle) override;
  std::optional<ProxyInfo> QueryProxy(ConnectionHandle handle) override;
  void SetStatusListener(StatusListener listener) override;
  std::optional<std::vector<LinkStatus>> DetailedStatus() override;

 private:
  struct Held {
    std::string destination;  // short name
    uint32_t flags;
    uint32_t param;
  };

  // On the registry's notification thread, for each write of "State".
  static void OnNetChanged(HREGNOTIFY notification, void* self, const BYTE* data, DWORD size);
  void ReportLink(LinkState link);

  // The held connections, the handle counter and the last link reported.
  ce::Mutex mutex_;
  std::map<ConnectionHandle, Held> held_ GUARDED_BY(mutex_);
  ConnectionHandle nextHandle_ GUARDED_BY(mutex_) = 1;
  LinkState lastLink_ GUARDED_BY(mutex_) = LinkState::Up;
  // The listener alone, so that a report never runs under mutex_; held while
  // the listener runs, which is how replacing it waits for a report in flight.
  ce::Mutex listenerMutex_;
  StatusListener listener_ GUARDED_BY(listenerMutex_);
  HREGNOTIFY watch_ = nullptr;
};

}  // namespace net
