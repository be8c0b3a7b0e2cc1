// Carries the transport's notifications from its thread to the client on the
// UI thread. The transport keeps the relay as long as it keeps a root's
// callback, which may be longer than the client lives: once the client has
// detached it, a notification reaches nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ce/annotated_mutex.h"
#include "platform/net/http_transport.h"

namespace Velora::Services::HTTP {

class WinInetHTTPClient;

class NotificationRelay : public std::enable_shared_from_this<NotificationRelay> {
 public:
  // On the UI thread, with the dispatcher registered.
  explicit NotificationRelay(WinInetHTTPClient* client);

  // The status callback for a root handle.
  net::HttpStatusCallback Callback();
  // The client is going: nothing reaches it from now on, and what was
  // posted for it is dropped. UI thread.
  void Detach();

 private:
  // On the transport's thread.
  void Relay(net::HttpHandle handle, uint32_t notification, net::AsyncResult result);

  const int32_t ownerId_;
  // The client; cleared by Detach, so that no post for it follows.
  ce::Mutex mutex_;
  WinInetHTTPClient* client_ GUARDED_BY(mutex_);
};

}  // namespace Velora::Services::HTTP
