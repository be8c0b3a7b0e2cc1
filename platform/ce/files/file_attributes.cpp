/*
 * Answers a phone path's attributes by mapping it to the host and asking for its host status.
 * AttributesOf works out the folder and hidden bits, which folder listings share.
 */
#include "platform/ce/files/file_attributes.h"

#include <filesystem>

#include "platform/ce/errors.h"
#include "platform/ce/files/paths.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"

DWORD GetFileAttributesW(LPCWSTR path) {
  const auto hostPath = path != nullptr ? ce::MapPath({path, ce::TextLength(path)}) : std::nullopt;
  if (!hostPath) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  std::error_code ec;
  // status follows links, so a link whose target is gone reads as nothing there.
  const auto status = std::filesystem::status(*hostPath, ec);
  if (ec || !std::filesystem::exists(status)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  return ce::AttributesOf(*hostPath, std::filesystem::is_directory(status));
}

namespace ce {

DWORD AttributesOf(const std::filesystem::path& hostPath, bool isDirectory) {
  const bool hidden = hostPath.filename().native().starts_with('.');
  if (isDirectory) return FILE_ATTRIBUTE_DIRECTORY | (hidden ? FILE_ATTRIBUTE_HIDDEN : 0);
  // For example, ".profile" gives HIDDEN alone, and a folder named ".cache" gives 0x12.
  return hidden ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL;
}

}  // namespace ce
