#include "platform/ce/windows/internal/foreground_record.h"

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
#include "platform/ce/files/run_lock.h"

namespace ce::detail {
namespace {

// magic u32, pid u32, handle u64
constexpr uint32_t kRecordMagic = 0x31474656;  // "VFG1"
constexpr size_t kRecordSize = 16;

std::filesystem::path RecordPath() { return RunDirectory() / "foreground"; }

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
  const RunLock lock("foreground.lock");
  if (!lock.held()) return lock.error();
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
  const RunLock lock("foreground.lock");
  return lock.held() && ReadForegroundRecord() == mine && unlink(RecordPath().c_str()) == 0;
}

}  // namespace ce::detail
