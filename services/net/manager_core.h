// What a connection manager shares with its workers, its connections and
// the reports queued for them: the platform's connection manager, the
// status signal and whether the manager still lives. Each of them holds the
// core, so that none reaches a destroyed manager: once the manager has gone,
// reports still queued fire nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include "platform/net/connection_manager.h"
#include "services/net/connection_status.h"

namespace Velora::Services {

class ConnectionImpl;

struct ManagerCore {
  using StatusSignal = boost::signals2::signal<void(ConnectionStatus::Value, uint32_t)>;

  explicit ManagerCore(std::shared_ptr<net::ConnectionManagerApi> platform, int32_t reportOwner)
      : api(std::move(platform)), ownerId(reportOwner) {}

  const std::shared_ptr<net::ConnectionManagerApi> api;
  // The dispatcher owner id of every report, cancelled by the manager's end.
  const int32_t ownerId;

  // Guards `alive` and is held while the signal fires and while a
  // connection leaves it, so that a connection destroyed on a worker thread
  // never has its slot run after it is gone. Recursive: a slot may drop the
  // last reference to a connection of the same manager.
  std::recursive_mutex mutex;
  bool alive = true;
  StatusSignal status;
};

// Queues (status, id) for the UI thread, where it fires the manager's status
// signal unless the manager has gone; the report holds `connection` (which
// may be null) until it has run.
void PostStatusReport(const std::shared_ptr<ManagerCore>& core, boost::intrusive_ptr<ConnectionImpl> connection,
                      ConnectionStatus::Value status, uint32_t id);

}  // namespace Velora::Services
