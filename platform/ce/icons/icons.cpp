#include "platform/ce/icons/icons.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/ce/byte_record.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/replace_file.h"
#include "platform/ce/files/run_lock.h"

namespace ce {
namespace {

// magic u32, count u32, then each picture's path; handle = kFirstIcon + 4 × index.
constexpr uint32_t kTableMagic = 0x31434956;  // "VIC1"
constexpr uintptr_t kFirstIcon = 0x20000;
constexpr char kLockName[] = "icons.lock";

std::filesystem::path TablePath() { return RunDirectory() / "icons"; }

std::vector<std::u16string> ReadTable() {
  std::ifstream in(TablePath(), std::ios::binary);
  if (!in) return {};
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  detail::ByteReader reader(bytes);
  const auto magic = reader.Get32();
  const auto count = reader.Get32();
  if (!magic || *magic != kTableMagic || !count) return {};
  std::vector<std::u16string> paths;
  for (uint32_t i = 0; i < *count; ++i) {
    auto path = reader.GetText();
    if (!path) return {};
    paths.push_back(std::move(*path));
  }
  return paths;
}

// The table as this process last read or wrote it. Entries never change
// their place, and every change replaces the file (a new file identity), so
// while the file is the one read the copy answers without the lock or a read.
struct TableCopy {
  std::filesystem::path file;
  ino_t inode = 0;
  dev_t device = 0;
  std::vector<std::u16string> paths;
};

std::mutex g_copyLock;  // guards g_copy; any thread asks for icons
TableCopy g_copy;

bool Identity(const std::filesystem::path& file, ino_t& inode, dev_t& device) {
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) return false;
  inode = info.st_ino;
  device = info.st_dev;
  return true;
}

// The current copy of the table, read again when the file changed. With
// g_copyLock held.
const std::vector<std::u16string>& CurrentPaths() {
  const std::filesystem::path file = TablePath();
  ino_t inode = 0;
  dev_t device = 0;
  if (!Identity(file, inode, device)) {
    g_copy = {};
    return g_copy.paths;
  }
  if (file == g_copy.file && inode == g_copy.inode && device == g_copy.device) return g_copy.paths;
  const RunLock lock(kLockName);
  if (!lock.held()) {
    g_copy = {};
    return g_copy.paths;
  }
  g_copy.paths = ReadTable();
  g_copy.file = file;
  if (!Identity(file, g_copy.inode, g_copy.device)) g_copy = {};
  return g_copy.paths;
}

std::optional<size_t> IndexOf(const std::vector<std::u16string>& paths, std::u16string_view cePath) {
  for (size_t index = 0; index < paths.size(); ++index) {
    if (paths[index] == cePath) return index;
  }
  return std::nullopt;
}

}  // namespace

HICON IconForPicture(std::u16string_view cePath) {
  const std::lock_guard hold(g_copyLock);
  if (const auto known = IndexOf(CurrentPaths(), cePath)) return reinterpret_cast<HICON>(kFirstIcon + 4 * *known);
  const RunLock lock(kLockName);
  if (!lock.held()) return nullptr;
  std::vector<std::u16string> paths = ReadTable();
  std::optional<size_t> index = IndexOf(paths, cePath);
  if (!index) {
    index = paths.size();
    paths.emplace_back(cePath);
    detail::ByteWriter writer;
    writer.Put32(kTableMagic);
    writer.Put32(static_cast<uint32_t>(paths.size()));
    for (const std::u16string& path : paths) writer.PutText(path);
    if (ReplaceFileContents(TablePath(), writer.bytes()) != 0) return nullptr;
  }
  g_copy.file = TablePath();
  g_copy.paths = std::move(paths);
  if (!Identity(g_copy.file, g_copy.inode, g_copy.device)) g_copy = {};
  return reinterpret_cast<HICON>(kFirstIcon + 4 * *index);
}

std::optional<std::u16string> IconPicture(HICON icon) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(icon);
  if (value < kFirstIcon || (value - kFirstIcon) % 4 != 0) return std::nullopt;
  const std::lock_guard hold(g_copyLock);
  const std::vector<std::u16string>& paths = CurrentPaths();
  const size_t index = (value - kFirstIcon) / 4;
  if (index >= paths.size()) return std::nullopt;
  return paths[index];
}

}  // namespace ce
