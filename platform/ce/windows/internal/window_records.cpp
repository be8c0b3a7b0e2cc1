#include "platform/ce/windows/internal/window_records.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ce/byte_record.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/errno_errors.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/private_folder.h"
#include "platform/ce/files/replace_file.h"
#include "platform/ce/kernel/private_folder_writers.h"
#include "platform/ce/text.h"
#include "platform/ce/windows/window_sockets.h"

namespace ce::detail {
namespace {

namespace fs = std::filesystem;

// magic u32, count u32, then per window: handle u64, thread u32, parent
// u64, owner pid u32, owner handle u64, order slot u32, class text, title
// text, module text.
constexpr uint32_t kRecordMagic = 0x31525756;  // "VWR1"
// Far above what any process's windows take.
constexpr size_t kLongestRecord = 16u << 20;


// Who made a file of the folder: its writer, whose name begins the names of
// its record, the record's temporary file beside it ("NAME.windows.XXXXXX"),
// its socket and the socket's staging name.
struct Writer {
  FolderWriter writer;
  enum class Kind : uint8_t { kRecord, kSocket, kOther } kind = Kind::kOther;
};

// nullopt for a name no process of the device makes.
std::optional<Writer> WriterOf(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const auto writer = WriterNamed(name.substr(0, dot));
  const std::string_view kind = name.substr(dot);
  if (!writer || (!kind.starts_with(kWindowRecordSuffix) && !kind.starts_with(kWindowSocketSuffix))) return std::nullopt;
  return Writer{*writer,
                kind == kWindowRecordSuffix               ? Writer::Kind::kRecord
                : kind == kWindowSocketSuffix ? Writer::Kind::kSocket
                                              : Writer::Kind::kOther};
}

// Names a damaged file once for as long as it stays as it is: a later
// damage (another file in its place, or other bytes) is told again.
void TellDamaged(const fs::path& path, const char16_t* what) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return;
  const std::string key = "window records " + path.string() + " " + std::to_string(info.st_ino) + " " +
                          std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
                          std::to_string(info.st_mtim.tv_nsec);
  WriteDebugTextOnce(key, u"Windows: " + Utf8ToUtf16(path.string()) + what);
}

std::optional<ProcessRecord> Decode(const FolderWriter& writer, const std::vector<uint8_t>& bytes) {
  ByteReader in(bytes);
  const auto magic = in.Get32();
  const auto count = in.Get32();
  if (!magic || *magic != kRecordMagic || !count) return std::nullopt;
  ProcessRecord record{writer, {}};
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

// This process's record file; nullopt, with `error`, while its start cannot
// be read.
std::optional<fs::path> OwnRecordPath(int* error) {
  const auto writer = OwnWriter(error);
  if (!writer) return std::nullopt;
  return WindowRecordPath(*writer);
}

}  // namespace

fs::path WindowRecordPath(const FolderWriter& writer) {
  return WindowsFolder() / (NameOf(writer) + std::string(kWindowRecordSuffix));
}

DWORD WriteOwnRecord(const std::vector<WindowRecord>& windows) {
  int startError = 0;
  const auto path = OwnRecordPath(&startError);
  if (!path) return ErrorFromErrno(startError);
  if (!IsPrivateFolder(RunDirectory()) || !MakePrivateFolder(WindowsFolder()) || !IsPrivateFolder(WindowsFolder())) {
    return ERROR_ACCESS_DENIED;
  }
  if (windows.empty()) {
    unlink(path->c_str());
    return ERROR_SUCCESS;
  }
  return ErrorFromErrno(ReplaceFileContents(*path, Encode(windows)));
}

OtherRecords ReadOtherRecords() {
  OtherRecords read;
  const fs::path folder = WindowsFolder();
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // No folder: no process has published a window yet.
    if (errno == ENOENT) return read;
    if (errno == ELOOP || errno == ENOTDIR) {
      TellDamaged(folder, u" is no folder: no other program's windows can be found\n");
    } else {
      read.error = ErrorFromErrno(errno);
    }
    return read;
  }
  DIR* const dir = fdopendir(fd);
  if (dir == nullptr) {
    read.error = ErrorFromErrno(errno);
    close(fd);
    return read;
  }
  struct stat info {};
  // Other users must not be able to make windows appear here.
  if (fstat(fd, &info) != 0 || info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
    TellDamaged(folder, u" is open to other users: no other program's windows are taken from it\n");
    closedir(dir);
    return read;
  }
  PrivateFolderWriters writers(&ProbeWindowListener);
  const auto self = OwnWriter();
  // A writer judged by its socket is judged so until its record is gone: its
  // socket goes last, once every file of the folder was met.
  std::vector<std::string> endedSockets;
  for (;;) {
    errno = 0;
    const dirent* const entry = readdir(dir);
    if (entry == nullptr) {
      read.error = ErrorFromErrno(errno);
      break;
    }
    const std::string_view name(entry->d_name);
    const auto file = WriterOf(name);
    if (!file || file->writer == self) continue;
    const WriterFate& fate = writers.Of(file->writer);
    if (fate.unknown()) {
      read.error = ErrorFromErrno(fate.error);
      break;
    }
    if (fate.ended()) {
      // No later process makes a file of this name: a new one with the pid
      // has another start.
      if (file->kind == Writer::Kind::kSocket) {
        endedSockets.emplace_back(name);
      } else {
        unlinkat(fd, entry->d_name, 0);
      }
      continue;
    }
    if (file->kind != Writer::Kind::kRecord) continue;
    const fs::path path = folder / name;
    int error = 0;
    const auto bytes = ReadWholeFile(path, kLongestRecord, &error);
    if (!bytes && OutOfResources(error)) {
      read.error = ErrorFromErrno(error);
      break;
    }
    // A record gone meanwhile was removed by its process, with its last window.
    if (!bytes && error == ENOENT) continue;
    auto record = bytes ? Decode(file->writer, *bytes) : std::nullopt;
    if (!record) {
      TellDamaged(path, u" is no window record: that program's windows cannot be found\n");
      continue;
    }
    read.records.push_back(std::move(*record));
  }
  // A read cut short may have left such a writer's record.
  if (read.error == ERROR_SUCCESS) {
    for (const std::string& socket : endedSockets) unlinkat(fd, socket.c_str(), 0);
  }
  closedir(dir);
  if (read.error != ERROR_SUCCESS) read.records.clear();
  return read;
}

}  // namespace ce::detail
