// Carries the transport's notifications from its thread to an HTTP client on
// the UI thread. The transport keeps the relay as long as it keeps a root's
// callback, which may be longer than the client lives: once the client has
// detached it, a notification reaches nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/ce/annotated_mutex.h"
#include "platform/net/http_transport.h"

namespace Velora::Services::HTTP {

class NotificationRelay : public std::enable_shared_from_this<NotificationRelay> {
 public:
  // The client's handling, on the UI thread, with a copy of the status
  // information.
  using Target = std::function<void(net::HttpHandle handle, uint32_t notification, net::AsyncResult result,
                                    const std::vector<uint8_t>& information)>;

  // On the UI thread, with the dispatcher registered. Notifications not in
  // `handled` are dropped on the transport's thread.
  NotificationRelay(Target target, std::vector<uint32_t> handled);

  // The status callback for a root handle.
  net::HttpStatusCallback Callback();
  // The client is going: nothing reaches it from now on, and what was
  // posted for it is dropped. UI thread.
  void Detach();

 private:
  // On the transport's thread.
  void Relay(net::HttpHandle handle, uint32_t notification, net::AsyncResult result,
             std::span<const uint8_t> information);

  const int32_t ownerId_;
  const std::vector<uint32_t> handled_;
  // The client's handling; cleared by Detach, so that no post for it follows.
  ce::Mutex mutex_;
  std::shared_ptr<const Target> target_ GUARDED_BY(mutex_);
};

}  // namespace Velora::Services::HTTP
