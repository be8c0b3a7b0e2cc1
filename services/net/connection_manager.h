// Brings up data connections for one network owner (the HTTP client, a
// download worker ...). Every owner embeds a manager of its own: its own
// status-window thread, connection ids and proxy trial. Connect returns at
// once; a worker thread asks the platform for a connection and the reports
// (Connecting then Connected, or Failed; later Suspended, Connected or
// Failed as the link changes) reach the connection on the UI thread.
#pragma once

#include <memory>
#include <thread>

#include <boost/intrusive_ptr.hpp>

#include "platform/ce/windows/thread_queue.h"
#include "platform/net/connection_manager.h"
#include "services/net/connection.h"
#include "services/net/manager_core.h"
#include "services/net/proxy_trial.h"

namespace Velora::Services {

class IConnectionManager {
 public:
  virtual ~IConnectionManager() = default;
  virtual boost::intrusive_ptr<IConnection> Connect() = 0;
  // After a request failed with "cannot connect": 1 to submit it again, 0
  // to give up; may start a proxy trial.
  virtual int TryAlternatePath(boost::intrusive_ptr<IConnection> connection) = 0;
  // A request ended (`completed` 1 when it completed); ends a proxy trial.
  virtual void ReportResult(boost::intrusive_ptr<IConnection> connection, int completed) = 0;
};

class ConnectionManager : public IConnectionManager {
 public:
  // The message the status window's thread takes for a platform report: a
  // connection's platform status in wParam, its id in lParam.
  static constexpr UINT kStatusMessage = 1147;

  // On the device's connection manager.
  ConnectionManager();
  // Waits up to 10 s for the platform to be ready (going on regardless) and
  // starts the status-window thread.
  explicit ConnectionManager(std::shared_ptr<net::ConnectionManagerApi> api);
  // Stops the status-window thread; reports still queued and workers still
  // running reach nothing of this manager from now on.
  ~ConnectionManager() override;
  ConnectionManager(const ConnectionManager&) = delete;
  ConnectionManager& operator=(const ConnectionManager&) = delete;

  boost::intrusive_ptr<IConnection> Connect() override;
  int TryAlternatePath(boost::intrusive_ptr<IConnection> connection) override;
  void ReportResult(boost::intrusive_ptr<IConnection> connection, int completed) override;

 private:
  void StatusWindowThread();

  std::shared_ptr<ManagerCore> core_;
  // Made before the thread, so that the quit reaches it whenever it is sent.
  ce::ThreadQueue windowQueue_;
  std::thread windowThread_;
  // The thread that made the manager: its requester, the only one that
  // calls it.
  const std::thread::id requester_ = std::this_thread::get_id();
  uint32_t nextId_ = 1;
  ProxyTrial trial_;
};

}  // namespace Velora::Services
