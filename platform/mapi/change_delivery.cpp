/*
 * Delivers committed message-store changes to advise sinks registered for the whole process. A
 * LogFollower thread reads the changes table in sequence order from wherever it ended when the
 * follower started, groups rows by origin and batch, and hands each group to Advises::Deliver.
 * Deliver sends each sink one OnNotify with the changes for its store and event mask. In
 * synchronous mode Add starts no follower and DeliverCommitted delivers directly.
 */
#include "platform/mapi/change_delivery.h"

#include <map>
#include <memory>
#include <optional>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/registry/change_signal_thread.h"
#include "platform/ce/registry/reader_marks.h"

namespace mapi {
namespace {

// Rows per query; a full page means more may be waiting, so the follower queries again.
constexpr int kChangesPerRead = 256;

struct Advise {
  int64_t store;
  ULONG mask;
  SessionPrefix prefix;
  boost::intrusive_ptr<IMAPIAdviseSink> sink;
};

std::vector<ULONG> TagsOf(std::span<const uint8_t> bytes) {
  std::vector<ULONG> tags;
  // Tags are big-endian 4-byte words, and trailing bytes short of a word are dropped: 00 37 00 1F
  // gives 0x0037001F.
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    tags.push_back((ULONG{bytes[i]} << 24) | (ULONG{bytes[i + 1]} << 16) | (ULONG{bytes[i + 2]} << 8) | bytes[i + 3]);
  }
  return tags;
}

NOTIFICATION NotificationOf(const Change& change, const SessionPrefix& prefix) {
  using Kind = EntryTarget::Kind;
  NOTIFICATION notification;
  notification.ulEventType = change.event;
  notification.entryId = MakeEntryId(prefix, {Kind::Message, change.store, change.folder, change.message});
  // The parent is the folder's id, built with message 0.
  notification.parentId = MakeEntryId(prefix, {Kind::Folder, change.store, change.folder, 0});
  if (change.event == fnevObjectMoved) {
    notification.oldId = MakeEntryId(prefix, {Kind::Message, change.store, change.oldFolder, change.message});
    notification.oldParentId = MakeEntryId(prefix, {Kind::Folder, change.store, change.oldFolder, 0});
  }
  notification.changedTags = change.tags;
  return notification;
}

// Follows the log from where it ends when it starts.
class LogFollower {
 public:
  explicit LogFollower(std::function<void(const std::vector<Change>&)> deliver)
      : deliver_(std::move(deliver)), db_(MessagesFile()), mark_(MessagesFile()) {
    // Any failure here leaves ok_ false and starts no thread.
    if (!db_.ok() || !mark_.ok() || !OpenMessages()) return;
    readChanges_ = db_.Prepare(
        "SELECT seq, origin, batch, event, store, message, folder, old_folder, tags FROM changes"
        " WHERE seq > ?1 ORDER BY seq LIMIT ?2");
    // COALESCE gives 0 for an empty table; following starts past every existing row, so rows
    // already in the log are skipped.
    ce::sqlite::Statement last = db_.Prepare("SELECT COALESCE(MAX(seq), 0) FROM changes");
    if (!readChanges_.valid() || last.Step() != SQLITE_ROW) return;
    lastSequence_ = last.ColumnInt(0);
    mark_.Advance(lastSequence_);
    // The thread starts last, once the readChanges_ and lastSequence_ it reads are set.
    thread_.emplace(MessagesFile(), [this] { ReadChanges(); });
    ok_ = thread_->ok();
  }

  LogFollower(const LogFollower&) = delete;
  LogFollower& operator=(const LogFollower&) = delete;

  bool ok() const { return ok_; }
  bool OnThread() const { return thread_ && thread_->OnThread(); }

 private:
  void ReadChanges() {
    std::vector<Change> batch;
    // batch and batchKey outlive each page, so a group that crosses a 256-row page boundary still
    // goes out whole.
    std::pair<int64_t, int64_t> batchKey{0, 0};
    for (;;) {
      int read = 0;
      {
        ce::sqlite::StatementUse use(readChanges_);
        readChanges_.Bind(1, lastSequence_);
        readChanges_.Bind(2, int64_t{kChangesPerRead});
        while (readChanges_.Step() == SQLITE_ROW) {
          ++read;
          lastSequence_ = readChanges_.ColumnInt(0);
          const std::pair<int64_t, int64_t> key{readChanges_.ColumnInt(1), readChanges_.ColumnInt(2)};
          // Rows sharing origin and batch form one group, sent when a row with another key
          // arrives: keys (1,7), (1,7), (2,3) deliver the first two, and the last waits.
          if (key != batchKey && !batch.empty()) {
            deliver_(batch);
            batch.clear();
          }
          batchKey = key;
          batch.push_back({static_cast<ULONG>(readChanges_.ColumnInt(3)),
                           readChanges_.ColumnInt(4),
                           readChanges_.ColumnInt(5),
                           static_cast<Folder>(readChanges_.ColumnInt(6)),
                           static_cast<Folder>(readChanges_.ColumnInt(7)),
                           TagsOf(readChanges_.ColumnBlob(8))});
        }
      }
      if (read > 0) mark_.Advance(lastSequence_);
      // Exactly 256 rows cause one more query, which reads none and ends the loop.
      if (read < kChangesPerRead) break;
    }
    // A commit is never split over two wake-ups: it is visible whole.
    if (!batch.empty()) deliver_(batch);
  }

  std::function<void(const std::vector<Change>&)> deliver_;
  ce::sqlite::Connection db_;  // the thread's own
  ce::sqlite::Statement readChanges_;
  ce::registry::ReaderMark mark_;
  int64_t lastSequence_ = 0;
  bool ok_ = false;
  std::optional<ce::registry::ChangeSignalThread> thread_;  // last: stops before the rest goes
};

class Advises {
 public:
  ULONG Add(Advise advise) {
    ce::MutexLock lock(mutex_);
    if (!synchronous_ && !follower_) {
      follower_ = std::make_unique<LogFollower>([this](const std::vector<Change>& changes) { Deliver(changes); });
      if (!follower_->ok()) {
        follower_.reset();
        // Connections start at 1, so 0 reports a follower that could not start; that advise is not
        // kept.
        return 0;
      }
    }
    const ULONG connection = ++lastConnection_;
    advises_.emplace(connection, std::move(advise));
    return connection;
  }

  bool Remove(ULONG connection) {
    // Holds the follower so it is destroyed after mutex_ is released, because its thread takes
    // mutex_ in Deliver.
    std::unique_ptr<LogFollower> stopped;
    {
      ce::MutexLock lock(mutex_);
      if (advises_.erase(connection) == 0) return false;
      // A sink that unadvises from its own OnNotify cannot wait for the
      // thread it runs on: the follower then stays until the next Add.
      if (advises_.empty() && follower_ && !follower_->OnThread()) stopped = std::move(follower_);
    }
    return true;
  }

  void SetSynchronous(bool synchronous) {
    ce::MutexLock lock(mutex_);
    synchronous_ = synchronous;
  }

  void DeliverIfSynchronous(const std::vector<Change>& changes) {
    {
      ce::MutexLock lock(mutex_);
      // The lock is released before Deliver, which takes it again.
      if (!synchronous_) return;
    }
    Deliver(changes);
  }

 private:
  void Deliver(const std::vector<Change>& changes) {
    std::vector<Advise> advises;
    {
      ce::MutexLock lock(mutex_);
      // Sinks are called on a copy taken under the lock and are called without it held, so an
      // OnNotify may add or remove advises.
      for (const auto& [connection, advise] : advises_) advises.push_back(advise);
    }
    for (const Advise& advise : advises) {
      std::vector<NOTIFICATION> notifications;
      for (const Change& change : changes) {
        if (change.store == advise.store && (change.event & advise.mask) != 0) {
          notifications.push_back(NotificationOf(change, advise.prefix));
        }
      }
      // A sink whose store and mask match none of the changes gets no call.
      if (!notifications.empty()) advise.sink->OnNotify(static_cast<ULONG>(notifications.size()), notifications.data());
    }
  }

  // The registered sinks, the follower and the mode.
  ce::Mutex mutex_;
  std::map<ULONG, Advise> advises_ GUARDED_BY(mutex_);
  std::unique_ptr<LogFollower> follower_ GUARDED_BY(mutex_);
  bool synchronous_ GUARDED_BY(mutex_) = false;
  ULONG lastConnection_ GUARDED_BY(mutex_) = 0;
};

Advises& TheAdvises() {
  static Advises* advises = new Advises;  // outlives every sink's last Unadvise at exit
  return *advises;
}

}  // namespace

ULONG AddAdvise(int64_t store, ULONG mask, const SessionPrefix& prefix, boost::intrusive_ptr<IMAPIAdviseSink> sink) {
  return TheAdvises().Add({store, mask, prefix, std::move(sink)});
}

bool RemoveAdvise(ULONG connection) { return TheAdvises().Remove(connection); }

void SetSynchronousNotifications(bool synchronous) { TheAdvises().SetSynchronous(synchronous); }

// Does nothing unless synchronous mode is on.
void DeliverCommitted(const std::vector<Change>& changes) { TheAdvises().DeliverIfSynchronous(changes); }

}  // namespace mapi
