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
  const auto status = std::filesystem::status(*hostPath, ec);
  if (ec || !std::filesystem::exists(status)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  return std::filesystem::is_directory(status) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}
