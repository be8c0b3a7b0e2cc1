/*
 * Converts machine-status values to and from the text that the status command prints and accepts.
 * The FormatValue overloads print each value type, and the ParseValue specialisations read that
 * same text back. FormatEnum and ParseEnum map enumerations through a name table and fall back to
 * the decimal number.
 */
#include "tools/velora-device/status_values.h"

#include "platform/ce/files/decimal_name.h"
#include "platform/ce/text.h"
#include "tools/velora-device/local_time_text.h"

namespace velora::device {

std::string FormatValue(unsigned int value) { return std::to_string(value); }
std::string FormatValue(unsigned char value) { return std::to_string(value); }
std::string FormatValue(bool value) { return value ? "true" : "false"; }
// The text's UTF-16 view is converted to UTF-8 for printing.
std::string FormatValue(const Velora::string& value) { return ce::Utf16ToUtf8(value.view()); }
std::string FormatValue(const nuvex::Color& c) {
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
         std::to_string(c.alpha);
}
std::string FormatValue(const Velora::Services::Time& value) { return FormatTime(value); }

std::string FormatEnum(std::span<const Velora::Services::EnumName> names, int value) {
  for (const auto& entry : names) {
    if (entry.value == value) return std::string(entry.name);
  }
  // A value with no name in the table prints as its number, for example 7 prints as "7".
  return std::to_string(value);
}

std::optional<int> ParseEnum(std::span<const Velora::Services::EnumName> names, std::string_view text) {
  for (const auto& entry : names) {
    if (entry.name == text) return entry.value;
  }
  // A number is accepted only if the table names it, which is when FormatEnum gives something
  // other than the plain digits. If 2 is named, "2" yields 2; if 9 is unnamed, FormatEnum prints
  // "9", the two match, and "9" is rejected.
  const auto number = ce::DecimalOf<int>(text);
  if (number && FormatEnum(names, *number) != std::to_string(*number)) return number;
  return std::nullopt;
}

template <>
std::optional<unsigned int> ParseValue<unsigned int>(std::string_view text) {
  return ce::DecimalOf<unsigned int>(text);
}

template <>
std::optional<unsigned char> ParseValue<unsigned char>(std::string_view text) {
  return ce::DecimalOf<unsigned char>(text);
}

template <>
std::optional<bool> ParseValue<bool>(std::string_view text) {
  if (text == "true") return true;
  if (text == "false") return false;
  return std::nullopt;
}

template <>
std::optional<Velora::string> ParseValue<Velora::string>(std::string_view text) {
  const auto utf16 = ce::TryUtf8ToUtf16(text);
  if (!utf16) return std::nullopt;
  return Velora::string(utf16->c_str(), static_cast<int32_t>(utf16->size()));
}

template <>
std::optional<nuvex::Color> ParseValue<nuvex::Color>(std::string_view text) {
  uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) {
    // The first three fields end at a comma and the fourth runs to the end of the text. "1,2,3,4"
    // gives 1, 2, 3 and 4. "1,2,3" fails at the third field because no comma follows it.
    const size_t comma = i < 3 ? text.find(',') : text.size();
    if (comma == std::string_view::npos) return std::nullopt;
    const auto byte = ce::DecimalOf<uint8_t>(text.substr(0, comma));
    if (!byte) return std::nullopt;
    bytes[i] = *byte;
    // The min keeps the start position within the text after the last field, where comma + 1 would
    // pass its end.
    text = text.substr(std::min(comma + 1, text.size()));
  }
  return nuvex::Color{bytes[0], bytes[1], bytes[2], bytes[3]};
}

template <>
std::optional<Velora::Services::Time> ParseValue<Velora::Services::Time>(std::string_view text) {
  // As printed, with a space between date and time.
  std::string word(text);
  // Only a 19-character text with a space at index 10, such as "YYYY-MM-DD HH:MM:SS", has that
  // space replaced with 'T' before being handed to ParseLocalTime. Any other text is passed on
  // unchanged.
  if (word.size() == 19 && word[10] == ' ') word[10] = 'T';
  const auto time = ParseLocalTime(word);
  return time ? std::optional<Velora::Services::Time>(Velora::Services::Time(*time)) : std::nullopt;
}

}  // namespace velora::device
