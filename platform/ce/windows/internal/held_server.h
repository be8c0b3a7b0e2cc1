// A thread a window listener holds from its start to serve a connection
// when no new thread can be started. The senders of the process's own user
// count their threads against the same limit on processes as it does: a
// process at that limit, which a sender's start has just reached, still
// answers, one connection at a time.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/windows/internal/served_connections.h"

namespace ce::detail {

class HeldServer {
 public:
  // Serves the connection; the held thread ends it afterwards.
  using ServeConnection = std::function<void(ServedConnections&, ServedConnections::Id, int)>;

  // Starts the thread; throws std::system_error, as std::thread does, when
  // it cannot.
  HeldServer(std::shared_ptr<ServedConnections> served, ServeConnection serve);
  // A thread still serving (a window procedure that does not answer) is left
  // to finish, as a listener's serving threads are; an idle one ends.
  ~HeldServer();
  HeldServer(const HeldServer&) = delete;
  HeldServer& operator=(const HeldServer&) = delete;

  // Hands the connection, whose place is taken, to the held thread; false,
  // and the connection stays the caller's, while that thread serves another.
  // The thread is free again before that other connection ends
  // (ServedConnections::End), so that a listener woken by the end can hand
  // it the next.
  bool Take(ServedConnections::Id id, int socket);

 private:
  struct Connection {
    ServedConnections::Id id;
    int socket;
  };
  // What the listener and the held thread share; it outlives a listener
  // whose held thread still serves.
  struct Hand {
    Mutex mutex;  // guards the rest
    std::condition_variable_any wake;
    std::optional<Connection> next GUARDED_BY(mutex);
    // From a connection's handing until it is served, just before it ends.
    bool busy GUARDED_BY(mutex) = false;
    bool stop GUARDED_BY(mutex) = false;
  };

  static void Run(const std::shared_ptr<Hand>& hand, ServedConnections& served, const ServeConnection& serve);

  std::shared_ptr<Hand> hand_ = std::make_shared<Hand>();
  std::thread thread_;
};

}  // namespace ce::detail
