#include "platform/ce/windows/internal/window_records.h"

#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ce/byte_record.h"
#include "platform/ce/errno_errors.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/private_folder.h"
#include "platform/ce/files/replace_file.h"
#include "platform/ce/kernel/process_start.h"
#include "platform/ce/windows/internal/window_link.h"

namespace ce::detail {
namespace {

namespace fs = std::filesystem;

// magic u32, count u32, then per window: handle u64, thread u32, parent
// u64, owner pid u32, owner handle u64, order slot u32, class text, title
// text, module text.
constexpr uint32_t kRecordMagic = 0x31525756;  // "VWR1"
constexpr std::string_view kSuffix = ".windows";
// Far above what any process's windows take.
constexpr size_t kLongestRecord = 16u << 20;

fs::path WindowsFolder() { return RunDirectory() / "windows"; }

// Who wrote a file of the folder: the process and its start. A record's
// temporary file beside it ("NAME.windows.XXXXXX") names its writer too.
struct Writer {
  pid_t pid = 0;
  uint64_t start = 0;
  bool record = false;  // the record itself, not a temporary
};

std::optional<Writer> WriterOf(std::string_view name) {
  const size_t suffix = name.find(kSuffix);
  const size_t dash = name.find('-');
  if (suffix == std::string_view::npos || dash == std::string_view::npos || dash > suffix) return std::nullopt;
  Writer writer;
  const char* first = name.data();
  if (std::from_chars(first, first + dash, writer.pid).ptr != first + dash ||
      std::from_chars(first + dash + 1, first + suffix, writer.start).ptr != first + suffix || writer.pid <= 0) {
    return std::nullopt;
  }
  writer.record = suffix + kSuffix.size() == name.size();
  return writer;
}

std::optional<ProcessRecord> Decode(uint32_t pid, const std::vector<uint8_t>& bytes) {
  ByteReader in(bytes);
  const auto magic = in.Get32();
  const auto count = in.Get32();
  if (!magic || *magic != kRecordMagic || !count) return std::nullopt;
  ProcessRecord record{pid, {}};
  for (uint32_t i = 0; i < *count; ++i) {
    const auto handle = in.Get64();
    const auto thread = in.Get32();
    const auto parent = in.Get64();
    const auto ownerPid = in.Get32();
    const auto owner = in.Get64();
    const auto slot = in.Get32();
    auto className = in.GetText();
    auto title = in.GetText();
    auto module = in.GetText();
    if (!handle || !thread || !parent || !ownerPid || !owner || !slot || !className || !title || !module) {
      return std::nullopt;
    }
    record.windows.push_back(WindowRecord{*handle,
                                          *thread,
                                          *parent,
                                          WindowId{*ownerPid, *owner},
                                          *slot,
                                          std::move(*className),
                                          std::move(*title),
                                          std::move(*module)});
  }
  if (!in.AtEnd()) return std::nullopt;
  return record;
}

std::vector<uint8_t> Encode(const std::vector<WindowRecord>& windows) {
  ByteWriter out;
  out.Put32(kRecordMagic);
  out.Put32(static_cast<uint32_t>(windows.size()));
  for (const WindowRecord& window : windows) {
    out.Put64(window.handle);
    out.Put32(window.thread);
    out.Put64(window.parent);
    out.Put32(window.owner.pid);
    out.Put64(window.owner.handle);
    out.Put32(window.orderSlot);
    out.PutText(window.className);
    out.PutText(window.title);
    out.PutText(window.module);
  }
  return out.bytes();
}

// This process's record file; nullopt while its start cannot be read.
std::optional<fs::path> OwnRecordPath() {
  const auto start = OwnProcessStart();
  if (!start) return std::nullopt;
  return WindowsFolder() / (std::to_string(getpid()) + "-" + std::to_string(*start) + std::string(kSuffix));
}

}  // namespace

DWORD WriteOwnRecord(const std::vector<WindowRecord>& windows) {
  const auto path = OwnRecordPath();
  if (!path) return ERROR_TOO_MANY_OPEN_FILES;
  if (!IsPrivateFolder(RunDirectory()) || !MakePrivateFolder(WindowsFolder()) || !IsPrivateFolder(WindowsFolder())) {
    return ERROR_ACCESS_DENIED;
  }
  if (windows.empty()) {
    unlink(path->c_str());
    return ERROR_SUCCESS;
  }
  return ErrorFromErrno(ReplaceFileContents(*path, Encode(windows)));
}

std::vector<ProcessRecord> ReadOtherRecords() {
  std::vector<ProcessRecord> records;
  const fs::path folder = WindowsFolder();
  // Other users must not be able to make windows appear here.
  if (!IsPrivateFolder(folder)) return records;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    const auto writer = WriterOf(name);
    if (!writer || writer->pid == getpid()) continue;
    const ProcessStart process = ReadProcessStart(writer->pid);
    if (!process.running() || process.start != writer->start) {
      // Its process has ended, and no other ever writes a file of this name.
      unlink(entry.path().c_str());
      // Nobody listens on its socket either, unless a new process has its id.
      if (!process.running() && writer->record) unlink(WindowSocketPath(writer->pid).c_str());
      continue;
    }
    if (!writer->record) continue;
    const auto bytes = ReadWholeFile(entry.path(), kLongestRecord);
    if (!bytes) continue;
    if (auto record = Decode(static_cast<uint32_t>(writer->pid), *bytes)) records.push_back(std::move(*record));
  }
  return records;
}

}  // namespace ce::detail
