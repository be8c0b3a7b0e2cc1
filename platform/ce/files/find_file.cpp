/*
 * Lists a phone folder by reading the whole host folder into a sorted snapshot, held by a
 * FileSearch kernel object, and hands out one entry per call. FindFirstFile returns the first
 * entry itself and passes the search to AddHandle. FindNextFile finds the handle as a FileSearch
 * and moves it on, and FindClose removes it. An open search does not see later changes to the
 * folder.
 */
#include "platform/ce/files/find_file.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/files/paths.h"
#include "platform/ce/kernel/handles.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"

namespace {

class FileSearch : public ce::KernelObject {
 public:
  explicit FileSearch(std::vector<WIN32_FIND_DATA> entries) : entries_(std::move(entries)) {}

  // False after the last entry.
  bool Next(WIN32_FIND_DATA& found) {
    const std::lock_guard lock(mutex_);  // guards next_
    if (next_ >= entries_.size()) return false;
    found = entries_[next_++];
    return true;
  }

 private:
  // The entries are fixed at construction, so only next_ needs the lock when threads share one
  // handle.
  const std::vector<WIN32_FIND_DATA> entries_;
  std::mutex mutex_;
  size_t next_ = 0;
};

bool ListedBefore(const WIN32_FIND_DATA& a, const WIN32_FIND_DATA& b) {
  const std::u16string foldedA = ce::FoldAscii(a.cFileName);
  const std::u16string foldedB = ce::FoldAscii(b.cFileName);
  if (foldedA != foldedB) return foldedA < foldedB;
  // Ties come only from names that differ in ASCII case: "A" sorts before "a".
  return a.cFileName < b.cFileName;
}

std::vector<WIN32_FIND_DATA> Entries(const std::filesystem::path& folder, std::u16string_view name) {
  std::vector<WIN32_FIND_DATA> entries;
  std::error_code ec;
  // A folder that cannot be read leaves ec set and gives no entries.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const auto ceName = ce::TryUtf8ToUtf16(entry.path().filename().string());
    if (!ceName) continue;  // no phone form of this host name
    // Only a bare "*" is a wildcard. Any other name, "*.txt" included, must match one whole name.
    if (name != u"*" && !ce::EqualsIgnoringAsciiCase(*ceName, name)) continue;
    std::error_code statusError;
    const bool isDirectory = entry.is_directory(statusError);
    entries.push_back({ce::AttributesOf(entry.path(), isDirectory), *ceName});
  }
  std::sort(entries.begin(), entries.end(), ListedBefore);
  return entries;
}

}  // namespace

HANDLE FindFirstFile(LPCWSTR pattern, WIN32_FIND_DATA* found) {
  if (pattern == nullptr || found == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::u16string_view text(pattern, ce::TextLength(pattern));
  const size_t slash = text.find_last_of(u"\\/");
  // For example, "\Windows\*" splits into the folder "\Windows" and the name "*". A pattern with
  // no separator lists the folder that the empty path maps to.
  const std::u16string_view name = slash == std::u16string_view::npos ? text : text.substr(slash + 1);
  const std::u16string_view folder = slash == std::u16string_view::npos ? u"" : text.substr(0, slash);
  const auto hostFolder = ce::MapPath(folder);
  std::error_code ec;
  if (!hostFolder || !std::filesystem::is_directory(*hostFolder, ec)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto search = std::make_shared<FileSearch>(Entries(*hostFolder, name));
  // The first entry is taken before the handle is added, so a search that matches nothing leaves
  // no handle to close.
  if (!search->Next(*found)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return ce::AddHandle(std::move(search));
}

BOOL FindNextFile(HANDLE search, WIN32_FIND_DATA* found) {
  const auto open = ce::FindHandleOf<FileSearch>(search);
  if (!open || found == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!open->Next(*found)) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return TRUE;
}

BOOL FindClose(HANDLE search) {
  // The type is checked first, so a handle of another kind is never removed here.
  if (!ce::FindHandleOf<FileSearch>(search) || !ce::RemoveHandle(search)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
