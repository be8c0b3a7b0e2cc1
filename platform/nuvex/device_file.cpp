#include "platform/nuvex/device_file.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/ce/files/paths.h"

namespace nuvex {

std::optional<std::string> ReadDeviceFile(std::u16string_view cePath) {
  const auto hostPath = ce::MapPath(cePath);
  if (!hostPath) return std::nullopt;
  // A directory opens as a stream on Linux and then fails every read.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*hostPath, ec)) return std::nullopt;
  std::ifstream file(*hostPath, std::ios::binary);
  if (!file) return std::nullopt;
  std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  return content;
}

}  // namespace nuvex
