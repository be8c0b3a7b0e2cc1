/*
 * Builds the text's UTF-8 and UTF-16 little-endian byte forms. It then reads every regular file
 * under the root whole and keeps those that hold either form.
 */
#include "tests/support/files_holding.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/ce/text.h"

namespace velora::testing {

std::vector<std::string> FilesHolding(const std::filesystem::path& root, std::u16string_view text) {
  const std::string utf8 = ce::Utf16ToUtf8(text);
  std::string utf16;
  // The low byte comes first, so u'A' (0x0041) becomes the bytes 0x41, 0x00.
  for (const char16_t unit : text) {
    utf16 += static_cast<char>(unit & 0xFF);
    utf16 += static_cast<char>(unit >> 8);
  }
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.find(utf8) != std::string::npos || bytes.find(utf16) != std::string::npos) {
      files.push_back(std::filesystem::relative(entry.path(), root).string());
    }
  }
  // The iterator's order is unspecified, so sorting makes the answer comparable between runs.
  std::ranges::sort(files);
  return files;
}

}  // namespace velora::testing
