// Reading the ticker libraries' records and shaping their texts: every text
// is bounded by its area, whatever the library left in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace Zeq::Services::RSSReader {

// The UTF-8 text of an area up to its first zero byte (or the whole area);
// bytes that are no UTF-8 become U+FFFD.
std::u16string Utf8Area(std::span<const uint8_t> area);
// The UTF-16 (little-endian) text of an area up to its first zero unit (or
// the whole area).
std::u16string Utf16Area(std::span<const uint8_t> area);
// A little-endian 32-bit number.
int32_t Int32At(std::span<const uint8_t> bytes);
void PutInt32At(std::span<uint8_t> bytes, int32_t value);

// Removes "<...>" tags: each time the first "<" goes with everything up to
// the first ">" after it, or up to the end when none follows.
std::u16string RemoveMarkup(std::u16string text);

// The scrolling speed a library answered, as the ticker takes it: a speed of
// 0 or below is the normal 100.
int32_t EffectiveSpeed(int32_t answered);
// The whole seconds an item takes to scroll at that (effective) speed,
// rounded up.
int32_t ScrollSeconds(int32_t speed);

}  // namespace Zeq::Services::RSSReader
