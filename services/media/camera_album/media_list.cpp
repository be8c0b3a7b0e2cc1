/*
 * Decodes the media list two bytes per character into lines and splits each line into
 * ':'-separated fields. The first four fields become a MediaListLine; ReadDecimal parses the two
 * numeric ones with saturation.
 */
#include "services/media/camera_album/media_list.h"

#include <limits>
#include <vector>

namespace Velora::Services::CameraAlbum {
namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;

std::vector<std::u16string_view> Fields(std::u16string_view line) {
  std::vector<std::u16string_view> fields;
  size_t at = 0;
  // Runs of colons are skipped, so empty fields vanish: "a::5" gives the fields "a" and "5", and 5
  // becomes the first number.
  while (at < line.size()) {
    if (line[at] == u':') {
      ++at;
      continue;
    }
    const size_t end = std::min(line.find(u':', at), line.size());
    fields.push_back(line.substr(at, end - at));
    at = end;
  }
  return fields;
}

bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

}  // namespace

int32_t ReadDecimal(std::u16string_view field) {
  size_t at = 0;
  while (at < field.size() && IsSpace(field[at])) ++at;
  bool negative = false;
  if (at < field.size() && (field[at] == u'-' || field[at] == u'+')) negative = field[at++] == u'-';
  int64_t value = 0;
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; at < field.size() && field[at] >= u'0' && field[at] <= u'9'; ++at) {
    // Clamping at 2^31 keeps long digit runs from overflowing and still lets "-2147483648" come
    // out exact.
    value = std::min(value * 10 + (field[at] - u'0'), kLimit);
  }
  if (negative) return static_cast<int32_t>(-value);
  return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

bool MediaListReader::ReadCharacter(char16_t& c) {
  char bytes[2];
  if (!in_.read(bytes, 2)) return false;
  c = static_cast<char16_t>(static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8);
  return true;
}

bool MediaListReader::ReadLine(std::u16string& line) {
  line.clear();
  char16_t c = 0;
  bool any = false;
  while (ReadCharacter(c)) {
    any = true;
    // An empty line returns false here, which ends the list in Next; a full-length line returns
    // before its break is read.
    if (c == u'\n') return !line.empty();
    if (c == kByteOrderMark || c == u'\r') continue;
    line.push_back(c);
    if (line.size() == kLineCharacters) return true;
  }
  return any && !line.empty();
}

bool MediaListReader::Next(MediaListLine& out) {
  std::u16string line;
  while (!ended_) {
    if (!ReadLine(line)) {
      ended_ = true;
      break;
    }
    // Truncating before splitting drops fields past character 779 and shortens a field that
    // crosses it.
    if (line.size() > kCountedCharacters) line.resize(kCountedCharacters);
    const std::vector<std::u16string_view> fields = Fields(line);
    if (fields.empty()) continue;
    bool tooLong = false;
    // Only the four fields used are length-checked; a line failing the check is skipped, and
    // reading goes on.
    for (size_t i = 0; i < fields.size() && i < 4; ++i) tooLong = tooLong || fields[i].size() > kLongestField;
    if (tooLong) continue;
    out.path.assign(fields[0]);
    out.value0 = fields.size() > 1 ? ReadDecimal(fields[1]) : 0;
    out.value1 = fields.size() > 2 ? ReadDecimal(fields[2]) : 0;
    out.text.assign(fields.size() > 3 ? fields[3] : std::u16string_view());
    return true;
  }
  return false;
}

}  // namespace Velora::Services::CameraAlbum
