#include "services/net/http/notification_relay.h"

#include "foundation/dispatch/dispatcher.h"
#include "platform/ce/debug_output.h"
#include "services/net/http/http_client.h"

namespace Velora::Services::HTTP {
namespace {

int32_t NewOwnerId() {
  Dispatcher* dispatcher = Dispatcher::TryInstance();
  return dispatcher != nullptr ? dispatcher->NewOwnerId() : 0;
}

// Only these matter to a request; the rest are dropped on the spot.
bool Handled(uint32_t notification) {
  switch (notification) {
    case net::kNotifyConnectingToServer:
    case net::kNotifyConnectedToServer:
    case net::kNotifySendingRequest:
    case 40:  // the response is being received
    case net::kNotifyClosingConnection:
    case net::kNotifyConnectionClosed:
    case net::kNotifyHandleClosing:
    case net::kNotifyRequestComplete: return true;
    default: return false;
  }
}

}  // namespace

NotificationRelay::NotificationRelay(WinInetHTTPClient* client) : ownerId_(NewOwnerId()), client_(client) {}

net::HttpStatusCallback NotificationRelay::Callback() {
  return [relay = shared_from_this()](net::HttpHandle handle, uint32_t notification, net::AsyncResult result) {
    relay->Relay(handle, notification, result);
  };
}

void NotificationRelay::Detach() {
  {
    ce::MutexLock lock(mutex_);
    client_ = nullptr;
  }
  if (Dispatcher* dispatcher = Dispatcher::TryInstance()) dispatcher->Cancel(ownerId_);
}

void NotificationRelay::Relay(net::HttpHandle handle, uint32_t notification, net::AsyncResult result) {
  ce::WriteDebugText(ce::Format(u"InternetStatusCallback hi = %i st = %i\n", handle, notification));
  if (!Handled(notification)) return;
  ce::MutexLock lock(mutex_);
  if (client_ == nullptr) return;
  WinInetHTTPClient* client = client_;
  Dispatcher::Post(ownerId_, [client, handle, notification, result] {
    client->ThreadsafeInternetStatusCallback(handle, notification, result);
  });
}

}  // namespace Velora::Services::HTTP
