#include "platform/ce/windows/internal/foreground_record.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/ce/byte_record.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/replace_file.h"

namespace ce::detail {
namespace {

// magic u32, pid u32, handle u64
constexpr uint32_t kRecordMagic = 0x31474656;  // "VFG1"
constexpr size_t kRecordSize = 16;

std::filesystem::path RecordPath() { return RunDirectory() / "foreground"; }

// Held while a record is read and changed.
class RecordLock {
 public:
  RecordLock()
      : fd_(open((RunDirectory() / "foreground.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
    if (fd_ < 0) return;
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~RecordLock() {
    if (fd_ >= 0) close(fd_);
  }
  RecordLock(const RecordLock&) = delete;
  RecordLock& operator=(const RecordLock&) = delete;

  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace

ForegroundRecord LocalForegroundRecord(HWND window) {
  return ForegroundRecord{static_cast<uint32_t>(getpid()), reinterpret_cast<uintptr_t>(window)};
}

std::optional<ForegroundRecord> ReadForegroundRecord() {
  std::ifstream in(RecordPath(), std::ios::binary);
  if (!in) return std::nullopt;
  // One byte more than a record, to tell a longer file from one.
  std::vector<uint8_t> bytes(kRecordSize + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  ByteReader reader(bytes);
  const auto magic = reader.Get32();
  const auto pid = reader.Get32();
  const auto window = reader.Get64();
  if (!magic || *magic != kRecordMagic || !pid || *pid == 0 || *pid > INT_MAX || !window || !reader.AtEnd()) {
    return std::nullopt;
  }
  return ForegroundRecord{*pid, *window};
}

DWORD SwapForegroundRecord(const ForegroundRecord& record, std::optional<ForegroundRecord>* previous) {
  const RecordLock lock;
  if (!lock.held()) return ERROR_PATH_NOT_FOUND;
  *previous = ReadForegroundRecord();
  if (*previous == record) return 0;
  ByteWriter writer;
  writer.Put32(kRecordMagic);
  writer.Put32(record.pid);
  writer.Put64(record.window);
  return ReplaceFileContents(RecordPath(), writer.bytes()) == 0 ? 0 : ERROR_CANTWRITE;
}

bool ClearForegroundRecord(HWND window) {
  const ForegroundRecord mine = LocalForegroundRecord(window);
  // Most windows never were the foreground: no lock for them.
  if (ReadForegroundRecord() != mine) return false;
  const RecordLock lock;
  return lock.held() && ReadForegroundRecord() == mine && unlink(RecordPath().c_str()) == 0;
}

}  // namespace ce::detail
