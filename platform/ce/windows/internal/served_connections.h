// The connections a window listener serves, shared by the listener and the
// threads that serve them, which may outlive it.
//
// A connection takes one of kMaxServedConnections places from its accept on.
// Once its request is read, the listener watches it: a sender that hangs up
// before its answer (it gave up waiting) gives its place back, though the
// thread serving it may go on waiting for a window procedure for as long as
// that takes. Such threads are the departed, who have a bound of their own
// (kMaxDepartedServings); while they are at it, a sender that hangs up keeps
// its place. The listener takes no connection while either bound is reached,
// so that the threads it starts stay bounded whatever peers and windows do.
//
// The table is sized for both bounds once, so that the listener allocates
// nothing for a connection: it must go on when memory runs short.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/windows/internal/window_link.h"

namespace ce::detail {

class ServedConnections {
 public:
  // What keeps the listener from taking another connection.
  enum class Room { kOpen, kPlacesTaken, kDepartedAtBound };

  // A connection: its entry in the table, and a number no other connection
  // has had, for an entry that has since ended and been taken again.
  struct Id {
    size_t entry;
    uint64_t serial;
  };

  // A connection whose sender the listener watches for hanging up.
  struct Watched {
    Id id;
    int socket;
  };
  // Only connections that hold a place are watched.
  using WatchList = std::array<Watched, kMaxServedConnections>;

  // Entries of the table: one for each connection that may be served at once.
  static constexpr size_t kEntries = kMaxServedConnections + kMaxDepartedServings;

  ServedConnections();
  ~ServedConnections();
  ServedConnections(const ServedConnections&) = delete;
  ServedConnections& operator=(const ServedConnections&) = delete;

  bool ready() const { return changed_ >= 0; }
  // Readable when a connection ended or began to be watched.
  int changedEvent() const { return changed_; }
  // Takes the changes told so far, so that the event waits for the next.
  void TakeChanges();

  Room room();
  // How many connections have ended so far.
  uint64_t ends();

  // A place taken by a connection the listener accepted, while room() is
  // kOpen.
  Id Begin();
  // A connection no thread could take: its place is free at once. The
  // listener calls it itself, so the event does not wake it.
  void Cancel(Id id);
  // The request is read and its answer may wait on a window procedure:
  // from now on the sender hanging up gives the place back.
  void Watch(Id id, int socket);
  // The answer is there: the sender hanging up no longer gives anything
  // back, and what the connection holds (its place, or its count among the
  // departed) it keeps until it ends.
  void Unwatch(Id id);
  // Fills `list` with the sockets to watch and answers how many there are;
  // none while the departed are at their bound.
  size_t WatchedSockets(WatchList& list);
  // The listener saw the sender hang up. Ignored for a connection that has
  // ended meanwhile, and while the departed are at their bound.
  void Depart(Id id);
  // Whether the connection has ended (End was called for it).
  bool HasEnded(Id id);
  // The connection is over: its socket is closed here, once it is no longer
  // watched, and the listener is woken.
  void End(Id id, int socket);

 private:
  struct Serving {
    uint64_t serial = 0;     // 0 while the entry is free
    int watchedSocket = -1;  // -1 until its request is read
    bool departed = false;
  };

  // The entry of a connection that has not ended; null otherwise.
  Serving* Find(Id id) REQUIRES(mutex_);
  void Tell();

  // The connections being served and the counts of them.
  Mutex mutex_;
  std::array<Serving, kEntries> servings_ GUARDED_BY(mutex_);
  int serving_ GUARDED_BY(mutex_) = 0;
  int departed_ GUARDED_BY(mutex_) = 0;
  uint64_t lastSerial_ GUARDED_BY(mutex_) = 0;
  uint64_t ends_ GUARDED_BY(mutex_) = 0;
  const int changed_;
};

}  // namespace ce::detail
