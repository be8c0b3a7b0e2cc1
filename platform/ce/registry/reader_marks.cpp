#include "platform/ce/registry/reader_marks.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <system_error>

#include "platform/ce/files/private_folder.h"

namespace ce::registry {
namespace {

constexpr char kPublishing[] = ".new";

std::filesystem::path MarksFolder(const std::filesystem::path& databaseFile) {
  std::filesystem::path folder = databaseFile;
  folder += "-readers";
  return folder;
}

// A mark holds the sequence and its complement, so that a read that meets a
// write half-done is seen as such and taken for 0 (keep everything).
struct MarkRecord {
  int64_t sequence;
  int64_t check;
};

void WriteMark(int fd, int64_t sequence) {
  const MarkRecord record{sequence, ~sequence};
  [[maybe_unused]] const ssize_t written = pwrite(fd, &record, sizeof record, 0);
}

int64_t ReadMark(int fd) {
  MarkRecord record{};
  if (pread(fd, &record, sizeof record, 0) != static_cast<ssize_t>(sizeof record)) return 0;
  return record.check == ~record.sequence ? record.sequence : 0;
}

std::string UniqueName() {
  static std::atomic<uint64_t> next{0};
  return std::to_string(getpid()) + "." + std::to_string(next++);
}

}  // namespace

ReaderMark::ReaderMark(const std::filesystem::path& databaseFile) {
  const std::filesystem::path folder = MarksFolder(databaseFile);
  if (!MakePrivateFolder(folder)) return;
  const std::string name = UniqueName();
  file_ = folder / name;
  const std::filesystem::path publishing = folder / (name + kPublishing);
  // Locked and filled under a passing name, so that no writer ever finds the
  // mark unlocked and takes its owner for dead.
  const int fd = open(publishing.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return;
  }
  WriteMark(fd, 0);
  if (rename(publishing.c_str(), file_.c_str()) != 0) {
    unlink(publishing.c_str());
    close(fd);
    return;
  }
  fd_ = fd;
}

ReaderMark::~ReaderMark() {
  if (fd_ < 0) return;
  unlink(file_.c_str());
  close(fd_);
}

void ReaderMark::Advance(int64_t sequence) {
  if (fd_ >= 0) WriteMark(fd_, sequence);
}

int64_t DeliveredToAll(const std::filesystem::path& databaseFile, int64_t latest) {
  const std::filesystem::path folder = MarksFolder(databaseFile);
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return latest;
  int64_t delivered = latest;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || name.ends_with(kPublishing)) continue;
    const std::filesystem::path file = folder / name;
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
      // Nobody holds it: its reader has ended.
      unlink(file.c_str());
    } else {
      delivered = std::min(delivered, ReadMark(fd));
    }
    close(fd);
  }
  closedir(dir);
  return delivered;
}

}  // namespace ce::registry
