/*
 * Follows the changes table in registry.db on one background thread and hands each new row to the
 * watches it matches. The constructor reads where the log ends, publishes that in the reader mark
 * and starts Run. Run sleeps in poll on an eventfd that Wake writes to and on the change signal;
 * ReadChanges then pages through the rows after lastSequence_, and Deliver calls the callbacks
 * with the mutex released. Add, Close and Deliver share watches_, inFlight_ and stop_ under
 * mutex_. Close waits on callbackDone_ when a callback is running on another thread.
 */
#include "platform/ce/registry/registry_notifier.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <system_error>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/ce/kernel/thread_room.h"
#include "platform/ce/errno_errors.h"
#include "platform/ce/errors.h"
#include "platform/ce/text.h"

namespace ce::registry {
namespace {

constexpr int kLookEveryMs = 50;
constexpr int kChangesPerRead = 256;

void Drain(int fd) {
  char buffer[4096];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace

bool WatchTarget::Matches(const Change& change, const std::u16string& changePath,
                          const std::u16string& changeName) const {
  // Paths are compared whole after folding, so a change in a deeper sub-key never matches.
  if (change.root != root || changePath != foldedPath) return false;
  // Without a value name every kind of change on the key matches, key events included.
  if (!foldedValueName) return true;
  return (change.kind == ChangeKind::ValueSet || change.kind == ChangeKind::ValueDeleted) &&
         changeName == *foldedValueName;
}

Notifier::Notifier(const std::filesystem::path& databaseFile)
    : file_(databaseFile), db_(databaseFile), signal_(databaseFile), mark_(databaseFile) {
  // The reader mark is made last: errno still says why it was not.
  if (!mark_.ok()) {
    // errno 0 means the mark failed with no system error, which is reported as ERROR_GEN_FAILURE.
    error_ = errno == 0 ? static_cast<DWORD>(ERROR_GEN_FAILURE) : ErrorFromErrno(errno);
    return;
  }
  if (!db_.ok()) {
    error_ = db_.openError();
    return;
  }
  readChanges_ =
      db_.Prepare("SELECT seq, root, path, name, kind, type, data FROM changes WHERE seq > ?1 ORDER BY seq LIMIT ?2");
  // COALESCE answers 0 for an empty log.
  sqlite::Statement last = db_.Prepare("SELECT COALESCE(MAX(seq), 0) FROM changes");
  if (!readChanges_.valid() || last.Step() != SQLITE_ROW) {
    error_ = db_.LastError(ERROR_GEN_FAILURE);
    return;
  }
  lastSequence_ = last.ColumnInt(0);
  // Rows already in the log are never delivered: reading starts after the current end, and the
  // mark publishes that end.
  mark_.Advance(lastSequence_);

  // Non-blocking, so that Drain's read loop stops once the counter is empty.
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0) {
    error_ = ErrorFromErrno(errno);
    return;
  }
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // No thread to be had: no watch can be kept.
    error_ = ThreadShortage();
    return;
  }
  // Reached only with the thread running; every return above leaves error_ set and ok_ false.
  ok_ = true;
}

Notifier::~Notifier() {
  {
    MutexLock lock(mutex_);
    // Set under the mutex before the wake, so Run sees it at the top of its next loop.
    stop_ = true;
  }
  Wake();
  if (thread_.joinable()) {
    // The last owner of the store may let go of it inside a callback.
    if (thread_.get_id() == std::this_thread::get_id()) {
      // A std::thread cannot join itself, so the notifier thread is detached instead.
      thread_.detach();
    } else {
      thread_.join();
    }
  }
  if (wakeFd_ >= 0) close(wakeFd_);
}

uint64_t Notifier::Add(WatchTarget target, int64_t afterSequence, ChangeCallback callback) {
  MutexLock lock(mutex_);
  // Ids start at 1 and only grow, so an id is not handed out twice.
  const uint64_t id = nextId_++;
  // Shared ownership keeps a watch alive in Deliver's target list after Close erases it.
  watches_.emplace(id, std::make_shared<Watch>(Watch{id, std::move(target), afterSequence, std::move(callback)}));
  return id;
}

bool Notifier::Close(uint64_t id) {
  MutexLock lock(mutex_);
  const auto it = watches_.find(id);
  if (it == watches_.end()) return false;
  const std::shared_ptr<Watch> watch = it->second;
  watch->closed = true;
  watches_.erase(it);
  // On the notifier thread the caller is the callback in flight, and waiting for it would never
  // end.
  if (thread_.get_id() != std::this_thread::get_id()) {
    while (inFlight_ == watch.get()) callbackDone_.wait(mutex_);
  }
  return true;
}

void Notifier::Wake() {
  if (wakeFd_ >= 0) {
    const uint64_t one = 1;
    // Any non-zero counter makes the next poll return, and Drain resets it.
    [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
  }
}

void Notifier::Run() {
  pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {signal_.fd(), POLLIN, 0}};
  const bool signalled = signal_.ok();
  for (;;) {
    {
      MutexLock lock(mutex_);
      if (stop_) return;
    }
    // With a working signal poll waits without limit; otherwise it wakes every 50 ms to find other
    // processes' writes. Its result is not checked: every wake-up ends in a log read.
    poll(fds, signalled ? 2 : 1, signalled ? -1 : kLookEveryMs);
    // Drained before the log is read: a write signalled meanwhile wakes the
    // next poll.
    Drain(wakeFd_);
    signal_.Drain();
    ReadChanges();
  }
}

void Notifier::ReadChanges() {
  for (;;) {
    // Rows are copied out before any callback runs, so that no read
    // transaction stays open while callbacks write.
    std::vector<Change> changes;
    {
      sqlite::StatementUse use(readChanges_);
      // Each page asks only for rows after the last one handed on.
      readChanges_.Bind(1, lastSequence_);
      readChanges_.Bind(2, int64_t{kChangesPerRead});
      while (readChanges_.Step() == SQLITE_ROW) {
        Change change;
        change.sequence = readChanges_.ColumnInt(0);
        change.root = static_cast<Root>(readChanges_.ColumnInt(1));
        change.keyPath = readChanges_.ColumnText16(2);
        change.valueName = readChanges_.ColumnText16(3);
        change.kind = static_cast<ChangeKind>(readChanges_.ColumnInt(4));
        change.type = static_cast<DWORD>(readChanges_.ColumnInt(5));
        const auto data = readChanges_.ColumnBlob(6);
        change.data.assign(data.begin(), data.end());
        changes.push_back(std::move(change));
      }
    }
    for (const auto& change : changes) {
      // Set before Deliver, so the row counts as read whatever its callbacks do.
      lastSequence_ = change.sequence;
      Deliver(change);
    }
    // The mark moves once a page, after all of that page's callbacks.
    if (!changes.empty()) mark_.Advance(lastSequence_);
    // A full page of 256 rows may have more behind it, so another page is read; a shorter page
    // reached the log's end.
    if (changes.size() < static_cast<size_t>(kChangesPerRead)) return;
  }
}

void Notifier::Deliver(const Change& change) {
  std::vector<std::shared_ptr<Watch>> targets;
  // Folded once here, not once for each watch.
  const std::u16string changePath = FoldAscii(change.keyPath);
  const std::u16string changeName = FoldAscii(change.valueName);
  {
    MutexLock lock(mutex_);
    for (const auto& [id, watch] : watches_) {
      // A watch skips rows up to its start sequence even when they are delivered after it was
      // added: one added with 40 never sees row 40.
      if (change.sequence > watch->afterSequence && watch->target.Matches(change, changePath, changeName))
        targets.push_back(watch);
    }
  }
  for (const auto& watch : targets) {
    {
      MutexLock lock(mutex_);
      // A watch closed after it was picked is skipped here.
      if (watch->closed) continue;
      // Close on another thread waits while inFlight_ names its watch.
      inFlight_ = watch.get();
    }
    // An exception must not leave the platform's thread: that would end the process.
    try {
      watch->callback(watch->id, change);
    } catch (const std::exception& e) {
      NKDbgPrintfW(u"Registry watch callback failed: %hs\n", e.what());
    } catch (...) {
      OutputDebugStringW(u"Registry watch callback failed\n");
    }
    {
      MutexLock lock(mutex_);
      inFlight_ = nullptr;
    }
    // Wakes any Close waiting for this callback to return.
    callbackDone_.notify_all();
  }
}

}  // namespace ce::registry
