#include "services/net/http/notification_relay.h"

#include <algorithm>

#include "foundation/dispatch/dispatcher.h"
#include "platform/ce/debug_output.h"

namespace Velora::Services::HTTP {
namespace {

int32_t NewOwnerId() {
  Dispatcher* dispatcher = Dispatcher::TryInstance();
  return dispatcher != nullptr ? dispatcher->NewOwnerId() : 0;
}

}  // namespace

NotificationRelay::NotificationRelay(Target target, std::vector<uint32_t> handled)
    : ownerId_(NewOwnerId()),
      handled_(std::move(handled)),
      target_(std::make_shared<const Target>(std::move(target))) {}

net::HttpStatusCallback NotificationRelay::Callback() {
  // The callback holds a shared reference, which keeps the relay alive as long as the transport
  // keeps the callback.
  return [relay = shared_from_this()](net::HttpHandle handle,
                                      uint32_t notification,
                                      net::AsyncResult result,
                                      std::span<const uint8_t>
                                          information) { relay->Relay(handle, notification, result, information); };
}

void NotificationRelay::Detach() {
  {
    ce::MutexLock lock(mutex_);
    // Cleared under the mutex, so a Relay running on the transport's thread either posts before
    // this or sees nothing.
    target_.reset();
  }
  // Posts that are already queued for the client are dropped as well.
  if (Dispatcher* dispatcher = Dispatcher::TryInstance()) dispatcher->Cancel(ownerId_);
}

void NotificationRelay::Relay(net::HttpHandle handle, uint32_t notification, net::AsyncResult result,
                              std::span<const uint8_t> information) {
  ce::WriteDebugText(ce::Format(u"InternetStatusCallback hi = %i st = %i\n", handle, notification));
  // Unhandled notifications are filtered before the lock is taken.
  if (std::ranges::find(handled_, notification) == handled_.end()) return;
  ce::MutexLock lock(mutex_);
  if (!target_) return;
  // The post copies the target pointer and the status information, since the span is only valid
  // during this call.
  Dispatcher::Post(ownerId_,
                   [target = target_,
                    handle,
                    notification,
                    result,
                    copy = std::vector<uint8_t>(information.begin(), information.end())] {
                     (*target)(handle, notification, result, copy);
                   });
}

}  // namespace Velora::Services::HTTP
