// The change log is kept until every live notifier has read it. Each notifier
// holds a reader mark: a file in "registry.db-readers/" that it keeps locked
// while it lives, holding the last sequence it has delivered. A process that
// dies releases its lock, however it ends, and the next writer drops its mark.
#pragma once

#include <cstdint>
#include <filesystem>

namespace ce::registry {

class ReaderMark {
 public:
  // Published holding 0 (the whole log is still needed), before the notifier
  // looks at where the log ends, so that no writer prunes past it meanwhile.
  explicit ReaderMark(const std::filesystem::path& databaseFile);
  ~ReaderMark();
  ReaderMark(const ReaderMark&) = delete;
  ReaderMark& operator=(const ReaderMark&) = delete;

  bool ok() const { return fd_ >= 0; }
  // Everything up to `sequence` has been delivered.
  void Advance(int64_t sequence);

 private:
  std::filesystem::path file_;
  int fd_ = -1;
};

// The last sequence every live reader has delivered (`latest` when none
// lives): the log up to it may go. Marks of readers that died are removed.
int64_t DeliveredToAll(const std::filesystem::path& databaseFile, int64_t latest);

}  // namespace ce::registry
