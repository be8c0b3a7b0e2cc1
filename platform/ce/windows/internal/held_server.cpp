/*
 * Keeps one thread asleep on a shared Hand until the listener's Take hands it a connection, which
 * it serves, marks itself free and then ends. The thread holds its own shared_ptr to the Hand, so
 * a thread left detached by the destructor still has it after the HeldServer is gone.
 */
#include "platform/ce/windows/internal/held_server.h"

#include <utility>

#include "platform/ce/velora_assert.h"

namespace ce::detail {

HeldServer::HeldServer(std::shared_ptr<ServedConnections> served, ServeConnection serve)
    : thread_([hand = hand_, served = std::move(served), serve = std::move(serve)] { Run(hand, *served, serve); }) {}

HeldServer::~HeldServer() {
  bool busy = false;
  {
    MutexLock lock(hand_->mutex);
    hand_->stop = true;
    busy = hand_->busy;
  }
  hand_->wake.notify_all();
  // Joining a thread stuck in a window procedure could wait without end; detached, it keeps the
  // Hand through its own copy.
  if (busy) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

bool HeldServer::Take(ServedConnections::Id id, int socket) {
  {
    MutexLock lock(hand_->mutex);
    if (hand_->busy) return false;
    hand_->busy = true;
    hand_->next = Connection{id, socket};
  }
  hand_->wake.notify_all();
  return true;
}

void HeldServer::Run(const std::shared_ptr<Hand>& hand, ServedConnections& served, const ServeConnection& serve) {
  for (;;) {
    Connection connection{};
    {
      MutexLock lock(hand->mutex);
      while (!hand->next && !hand->stop) hand->wake.wait(hand->mutex);
      // Stopped with nothing handed: a connection handed is served first.
      if (!hand->next) return;
      connection = *hand->next;
      hand->next.reset();
    }
    serve(served, connection.id, connection.socket);
    {
      MutexLock lock(hand->mutex);
      VELORA_ASSERT(hand->busy && !hand->next);
      hand->busy = false;
    }
    served.End(connection.id, connection.socket);
  }
}

}  // namespace ce::detail
