// RegisterWindowMessageW: one table per device root in run/window-messages,
// read and extended under an exclusive lock and replaced whole by rename, so
// that a process killed while writing leaves the previous table intact. One
// stopped while it holds the lock costs the others a number for the lock's
// wait (run_lock.h), not the table.
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/ce/byte_record.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/replace_file.h"
#include "platform/ce/files/run_lock.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "platform/ce/windows/windows.h"

namespace {

constexpr uint32_t kTableMagic = 0x4E4D5756;  // "VWMN"
constexpr UINT kFirstMessage = 0xC000;
constexpr UINT kLastMessage = 0xFFFF;

// Folded names in number order: the name at index i has kFirstMessage + i.
// nullopt when the file exists but is not a table.
std::optional<std::vector<std::u16string>> ReadTable(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::vector<std::u16string>{};
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ce::detail::ByteReader reader(bytes);
  const auto magic = reader.Get32();
  const auto count = reader.Get32();
  if (!magic || *magic != kTableMagic || !count || *count > kLastMessage - kFirstMessage + 1) return std::nullopt;
  std::vector<std::u16string> names;
  for (uint32_t i = 0; i < *count; ++i) {
    auto name = reader.GetText();
    if (!name) return std::nullopt;
    names.push_back(std::move(*name));
  }
  if (!reader.AtEnd()) return std::nullopt;
  return names;
}

bool WriteTable(const std::filesystem::path& file, const std::vector<std::u16string>& names) {
  ce::detail::ByteWriter writer;
  writer.Put32(kTableMagic);
  writer.Put32(static_cast<uint32_t>(names.size()));
  for (const auto& name : names) writer.PutText(name);
  return ce::ReplaceFileContents(file, writer.bytes()) == 0;
}

// 0 or the number; the caller holds the table's lock.
UINT NumberFor(const std::filesystem::path& file, const std::u16string& key, DWORD* error) {
  const auto names = ReadTable(file);
  if (!names) {
    *error = ERROR_INVALID_DATA;
    return 0;
  }
  for (size_t i = 0; i < names->size(); ++i) {
    if ((*names)[i] == key) return kFirstMessage + static_cast<UINT>(i);
  }
  if (names->size() > kLastMessage - kFirstMessage) {
    *error = ERROR_NOT_ENOUGH_MEMORY;
    return 0;
  }
  auto extended = *names;
  extended.push_back(key);
  if (!WriteTable(file, extended)) {
    *error = ERROR_CANTWRITE;
    return 0;
  }
  return kFirstMessage + static_cast<UINT>(names->size());
}

}  // namespace

UINT RegisterWindowMessageW(LPCWSTR name) {
  if (name == nullptr || *name == u'\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const ce::RunLock lock("window-messages.lock");
  if (!lock.held()) {
    SetLastError(lock.error());
    return 0;
  }
  DWORD error = 0;
  const UINT number =
      NumberFor(ce::RunDirectory() / "window-messages", ce::FoldAscii(std::u16string_view(name)), &error);
  if (number == 0) SetLastError(error);
  return number;
}
