/*
 * Checks the byte order mark of a UTF-16 file and converts the rest into a NUL-terminated UTF-8
 * buffer for the in-place parser.
 */
#include "foundation/xml/xml_text.h"

#include <string>

#include "platform/ce/text.h"

namespace zentrix {

std::optional<std::vector<char>> XmlFileText(std::span<const uint8_t> fileBytes) {
  const size_t units = fileBytes.size() / 2;
  // Low byte first: the bytes FF FE give 0xFEFF.
  const auto unitAt = [&](size_t i) { return static_cast<char16_t>(fileBytes[2 * i] | (fileBytes[2 * i + 1] << 8)); };
  if (units == 0 || (unitAt(0) != 0xFEFF && unitAt(0) != 0xFFFE)) return std::nullopt;
  std::u16string text(units - 1, u'\0');
  for (size_t i = 1; i < units; ++i) text[i - 1] = unitAt(i);
  const std::string utf8 = ce::Utf16ToUtf8(text);
  std::vector<char> buffer(utf8.begin(), utf8.end());
  buffer.push_back('\0');
  return buffer;
}

}  // namespace zentrix
