#include "platform/ce/icons/icons.h"

#include <fstream>
#include <iterator>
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

}  // namespace

HICON IconForPicture(std::u16string_view cePath) {
  const RunLock lock(kLockName);
  if (!lock.held()) return nullptr;
  std::vector<std::u16string> paths = ReadTable();
  size_t index = 0;
  while (index < paths.size() && paths[index] != cePath) ++index;
  if (index == paths.size()) {
    paths.emplace_back(cePath);
    detail::ByteWriter writer;
    writer.Put32(kTableMagic);
    writer.Put32(static_cast<uint32_t>(paths.size()));
    for (const std::u16string& path : paths) writer.PutText(path);
    if (ReplaceFileContents(TablePath(), writer.bytes()) != 0) return nullptr;
  }
  return reinterpret_cast<HICON>(kFirstIcon + 4 * index);
}

std::optional<std::u16string> IconPicture(HICON icon) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(icon);
  if (value < kFirstIcon || (value - kFirstIcon) % 4 != 0) return std::nullopt;
  const RunLock lock(kLockName);
  if (!lock.held()) return std::nullopt;
  const std::vector<std::u16string> paths = ReadTable();
  const size_t index = (value - kFirstIcon) / 4;
  if (index >= paths.size()) return std::nullopt;
  return paths[index];
}

}  // namespace ce
