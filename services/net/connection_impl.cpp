/*
 * Routes a manager's status reports to each connection. Reports are posted to the UI thread under
 * the manager's owner id and fired on the shared core signal with a connection id; each
 * ConnectionImpl acts only on reports that carry its own id. The status is recorded under mutex_,
 * which lets Wait on another thread wake on Connected or Failed. The handle set by the connect
 * worker is released in the destructor.
 */
#include "services/net/connection_impl.h"

#include "foundation/dispatch/dispatcher.h"
#include "foundation/dispatch/ui_thread.h"
#include "services/net/connection_settings.h"

namespace Velora::Services {

void PostStatusReport(const std::shared_ptr<ManagerCore>& core, boost::intrusive_ptr<ConnectionImpl> connection,
                      ConnectionStatus::Value status, uint32_t id) {
  // The lambda holds core and connection by value; the window thread passes a null connection.
  Dispatcher::Post(core->ownerId, [core, connection, status, id] {
    std::lock_guard lock(core->mutex);
    // alive is read under the same mutex the manager's destructor uses to clear it, so a report
    // that runs after the manager has gone fires nothing.
    if (core->alive) core->status(status, id);
  });
}

ConnectionImpl::ConnectionImpl(std::shared_ptr<ManagerCore> core, uint32_t id, bool trial, bool trialIgnoreProxy)
    : core_(std::move(core)), id_(id), trial_(trial), trialIgnoreProxy_(trialIgnoreProxy) {
  // The id is checked before `this` is touched: a report for another
  // connection may be firing while this one is being destroyed elsewhere.
  const uint32_t ownId = id_;
  std::lock_guard lock(core_->mutex);
  // Connected under the core mutex, which is also held while reports fire.
  managerSlot_ = core_->status.connect([this, ownId](ConnectionStatus::Value status, uint32_t reportId) {
    if (reportId == ownId) OnStatus(status);
  });
}

ConnectionImpl::~ConnectionImpl() {
  {
    std::lock_guard lock(core_->mutex);
    // Because firing holds the core mutex, once this disconnect returns no report can reach this
    // object.
    managerSlot_.disconnect();
  }
  net::ConnectionHandle handle = net::kNoConnection;
  {
    ce::MutexLock lock(mutex_);
    // The handle is copied under mutex_ and released after the lock is dropped.
    handle = handle_;
  }
  if (handle != net::kNoConnection) core_->api->Release(handle);
}

boost::signals2::connection ConnectionImpl::ConnectStatusChanged(boost::function<void(ConnectionStatus::Value)> slot) {
  return statusChanged_.connect(std::move(slot));
}

zentrix::optional<Velora::string> ConnectionImpl::GetProxy() {
  // A trial connection follows the trial's choice; otherwise only a stored value of exactly 1
  // means the proxy is ignored.
  const bool ignore = trial_ ? trialIgnoreProxy_ : ReadIgnoreProxy() == 1;
  if (ignore) return {};
  const std::optional<net::ProxyInfo> proxy = QueryProxy();
  if (!proxy) return {};
  return Velora::string(proxy->server.c_str());
}

ConnectionStatus::Value ConnectionImpl::Wait() {
  // Allowed on the UI thread only when no dispatcher exists.
  VELORA_ASSERT(!OnUiThread() || Dispatcher::TryInstance() == nullptr);
  ce::MutexLock lock(mutex_);
  // The predicate makes Wait return at once when already finished and re-check after spurious
  // wakeups.
  finished_.wait(mutex_, [this]() REQUIRES(mutex_) {
    return status_ == ConnectionStatus::Connected || status_ == ConnectionStatus::Failed;
  });
  return status_;
}

void ConnectionImpl::SetHandle(net::ConnectionHandle handle) {
  ce::MutexLock lock(mutex_);
  handle_ = handle;
}

std::optional<net::ProxyInfo> ConnectionImpl::QueryProxy() {
  net::ConnectionHandle handle = net::kNoConnection;
  {
    ce::MutexLock lock(mutex_);
    handle = handle_;
  }
  // No handle yet, either because the worker is still connecting or because it failed, means no
  // proxy.
  if (handle == net::kNoConnection) return std::nullopt;
  return core_->api->QueryProxy(handle);
}

void ConnectionImpl::OnStatus(ConnectionStatus::Value status) {
  VELORA_ASSERT(OnUiThread());
  {
    ce::MutexLock lock(mutex_);
    status_ = status;
    if (status == ConnectionStatus::Connected || status == ConnectionStatus::Failed) finished_.notify_all();
  }
  // Fired after mutex_ is released, so slots run without it held.
  statusChanged_(status);
}

}  // namespace Velora::Services
