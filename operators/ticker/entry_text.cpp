/*
 * Reads texts and little-endian numbers from fixed-size byte areas without going past each area.
 * It also shapes ticker texts: it strips tags and turns a scrolling speed into whole seconds.
 */
#include "operators/ticker/entry_text.h"

#include <algorithm>
#include <string_view>

#include "platform/ce/text.h"

namespace Zeq::Services::RSSReader {

std::u16string Utf8Area(std::span<const uint8_t> area) {
  const auto end = std::find(area.begin(), area.end(), uint8_t{0});
  const std::string_view bytes(reinterpret_cast<const char*>(area.data()), static_cast<size_t>(end - area.begin()));
  return ce::Utf8ToUtf16(bytes);
}

std::u16string Utf16Area(std::span<const uint8_t> area) {
  std::u16string text;
  // An odd last byte is ignored, so a 5-byte area gives at most two units.
  for (size_t at = 0; at + 1 < area.size(); at += 2) {
    const char16_t unit = static_cast<char16_t>(area[at] | (area[at + 1] << 8));
    if (unit == u'\0') break;
    text += unit;
  }
  return text;
}

int32_t Int32At(std::span<const uint8_t> bytes) {
  uint32_t value = 0;
  // The bytes 01 00 00 00 give 1; the span must hold at least four bytes.
  for (size_t at = 0; at < 4; ++at) value |= static_cast<uint32_t>(bytes[at]) << (8 * at);
  return static_cast<int32_t>(value);
}

void PutInt32At(std::span<uint8_t> bytes, int32_t value) {
  for (size_t at = 0; at < 4; ++at) bytes[at] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * at));
}

std::u16string RemoveMarkup(std::u16string text) {
  // "a<b>c<d" loses "<b>" and then the unclosed "<d", leaving "ac".
  for (size_t open; (open = text.find(u'<')) != std::u16string::npos;) {
    const size_t close = text.find(u'>', open);
    text.erase(open, close == std::u16string::npos ? std::u16string::npos : close - open + 1);
  }
  return text;
}

int32_t EffectiveSpeed(int32_t answered) { return answered <= 0 ? 100 : answered; }

// Rounds 100/speed up: speed 30 gives 3 + 1 = 4 and speed 100 gives 1. The speed must be positive,
// which EffectiveSpeed ensures.
int32_t ScrollSeconds(int32_t speed) { return 100 / speed + (100 % speed != 0 ? 1 : 0); }

}  // namespace Zeq::Services::RSSReader
