// The connection a ConnectionManager hands out: its status follows the
// reports that carry its id; its platform handle, once a worker has one, is
// released when the last reference goes.
#pragma once

#include <condition_variable>
#include <memory>
#include <optional>

#include <boost/signals2/signal.hpp>

#include "platform/ce/annotated_mutex.h"
#include "services/net/connection.h"
#include "services/net/manager_core.h"

namespace Velora::Services {

class ConnectionImpl : public IConnection {
 public:
  // Joins the manager's status signal. `trial` and `trialIgnoreProxy` are
  // the manager's proxy trial at this moment.
  ConnectionImpl(std::shared_ptr<ManagerCore> core, uint32_t id, bool trial, bool trialIgnoreProxy);
  // Leaves the signal and releases the platform connection.
  ~ConnectionImpl() override;
  ConnectionImpl(const ConnectionImpl&) = delete;
  ConnectionImpl& operator=(const ConnectionImpl&) = delete;

  boost::signals2::connection ConnectStatusChanged(boost::function<void(ConnectionStatus::Value)> slot) override;
  bool IsValid() override { return true; }
  zentrix::optional<Velora::string> GetProxy() override;
  ConnectionStatus::Value Wait() override;

  uint32_t GetId() const { return id_; }
  bool IsTrial() const { return trial_; }
  // The connect worker's handle, taken by the connection.
  void SetHandle(net::ConnectionHandle handle);
  // The platform's proxy of this connection, whatever the stored choice.
  std::optional<net::ProxyInfo> QueryProxy();

 private:
  // The manager's status signal (UI thread): takes reports for this id.
  void OnStatus(ConnectionStatus::Value status);

  const std::shared_ptr<ManagerCore> core_;
  const uint32_t id_;
  const bool trial_;
  const bool trialIgnoreProxy_;
  boost::signals2::scoped_connection managerSlot_;
  boost::signals2::signal<void(ConnectionStatus::Value)> statusChanged_;

  // The handle and the status, so that a Wait that has just found the
  // status unfinished cannot miss the report that finishes it.
  ce::Mutex mutex_;
  std::condition_variable_any finished_;
  net::ConnectionHandle handle_ GUARDED_BY(mutex_) = net::kNoConnection;
  ConnectionStatus::Value status_ GUARDED_BY(mutex_) = ConnectionStatus::Connecting;
};

}  // namespace Velora::Services
