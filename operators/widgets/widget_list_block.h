// The widget service's list block: a count, then records of an identifier,
// a second word the service keeps for itself and a length-prefixed UTF-16
// text whose field is padded to four code units. Malformed blocks are read
// by the same rules, never rejected, and never beyond their bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Velora::Services::KvL {

// What the client copies of the block: the service gives it this size.
inline constexpr size_t kWidgetListBlockSize = 5000;
// As many records as the smallest (12 bytes each) after the count fit in the
// block: a count beyond that promises records no block can hold.
inline constexpr uint32_t kMaxWidgetRecords = (kWidgetListBlockSize - 4) / 12;

struct WidgetRecord {
  int32_t id = 0;
  uint32_t second = 0;
  std::u16string text;

  bool operator==(const WidgetRecord&) const = default;
};

// A text whose length word and units do not fit in what is left stays empty
// and its length word is read again as the next record's identifier; records
// past the block's end come out zero.
std::vector<WidgetRecord> ParseWidgetList(std::span<const uint8_t> block);

}  // namespace Velora::Services::KvL
