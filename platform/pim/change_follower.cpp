/*
 * Implements ChangeFollower. The constructor opens its own connection, prepares the batched read
 * of the change log and starts at the log's current end, so changes committed earlier are never
 * posted. The signal thread runs ReadChanges, which reads up to 256 rows past lastSequence_ per
 * batch, posts one window message for each change the mask allows, and advances the reader mark
 * after each batch that is not empty.
 */
#include "platform/pim/change_follower.h"

#include <vector>

#include "platform/ce/windows/windows.h"
#include "platform/pim/pim_types.h"

namespace pim {
namespace {

// A full batch means more rows may follow, so ReadChanges loops until a batch comes back short.
constexpr int kChangesPerRead = 256;
// Another process's change is posted this far above the local message.
constexpr UINT kRemoteOffset = PIM_ITEM_CREATED_REMOTE - PIM_ITEM_CREATED_LOCAL;

struct LoggedChange {
  int64_t sequence;
  int32_t oid;
  int folder;
  int kind;
  bool local;
};

}  // namespace

ChangeFollower::ChangeFollower(const std::filesystem::path& databaseFile, HWND window, int64_t origin)
    : window_(window), origin_(origin), db_(databaseFile), mark_(databaseFile) {
  // On any failure the constructor returns with ok_ false and no thread started.
  if (!db_.ok() || !mark_.ok()) return;
  readChanges_ = db_.Prepare("SELECT seq, oid, folder, kind, origin FROM changes WHERE seq > ?1 ORDER BY seq LIMIT ?2");
  ce::sqlite::Statement last = db_.Prepare("SELECT COALESCE(MAX(seq), 0) FROM changes");
  if (!readChanges_.valid() || last.Step() != SQLITE_ROW) return;
  lastSequence_ = last.ColumnInt(0);
  // Marks the starting point before the thread exists, so ReadChanges begins from it.
  mark_.Advance(lastSequence_);
  thread_.emplace(databaseFile, [this] { ReadChanges(); });
  ok_ = thread_->ok();
}

ChangeFollower::~ChangeFollower() = default;

void ChangeFollower::ReadChanges() {
  for (;;) {
    std::vector<LoggedChange> changes;
    {
      ce::sqlite::StatementUse use(readChanges_);
      readChanges_.Bind(1, lastSequence_);
      readChanges_.Bind(2, int64_t{kChangesPerRead});
      while (readChanges_.Step() == SQLITE_ROW) {
        changes.push_back({readChanges_.ColumnInt(0),
                           static_cast<int32_t>(readChanges_.ColumnInt(1)),
                           static_cast<int>(readChanges_.ColumnInt(2)),
                           static_cast<int>(readChanges_.ColumnInt(3)),
                           readChanges_.ColumnInt(4) == origin_});
      }
    }
    // Read once per batch, so a new mask applies from the next batch on.
    const DWORD mask = mask_.load(std::memory_order_relaxed);
    for (const LoggedChange& change : changes) {
      // The sequence advances even for changes the mask skips, so they are not read again.
      lastSequence_ = change.sequence;
      if (!(mask & (change.local ? PIMFOLDERNOTIFICATION_LOCAL : PIMFOLDERNOTIFICATION_REMOTE))) continue;
      // kind counts up from the created message; a change from another process also adds
      // kRemoteOffset.
      const UINT message = PIM_ITEM_CREATED_LOCAL + static_cast<UINT>(change.kind) + (change.local ? 0 : kRemoteOffset);
      // The identifier's 32 bits, as the window's wParam carries them.
      PostMessageW(window_, message, static_cast<WPARAM>(static_cast<uint32_t>(change.oid)), change.folder);
    }
    if (!changes.empty()) mark_.Advance(lastSequence_);
    // Fewer than 256 rows means the log's end was reached.
    if (changes.size() < static_cast<size_t>(kChangesPerRead)) return;
  }
}

}  // namespace pim
