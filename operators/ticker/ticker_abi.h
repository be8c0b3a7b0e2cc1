// The C interface of the two ticker libraries (docs/companions.md): records
// the library fills at fixed little-endian offsets.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Library A: the entry function fills the 2052-byte record and answers
// non-zero when an item is there; the speed function answers the scrolling
// speed in percent; the launch function opens the item named by the
// record's launch area.
using TickerEntryFunction = int (*)(uint8_t* record);
using TickerSpeedFunction = int (*)();
using TickerLaunchFunction = void (*)(const uint8_t* launchText);

// Library B: fills the 2044-byte record with the next item (non-zero on
// success); opens the details of the item with that entry id.
using TickerNextEntryFunction = int (*)(uint8_t* record);
using TickerDetailClickFunction = void (*)(int32_t entryId);
}

namespace Zeq::Services::RSSReader {

// Library A's record: UTF-8 areas and a 32-bit highlight flag.
struct EntryRecordA {
  static constexpr size_t kSize = 2052;
  static constexpr size_t kImage = 0;
  static constexpr size_t kTitle = 510;
  static constexpr size_t kText = 765;
  static constexpr size_t kTextSize = 1024;
  static constexpr size_t kRed = 1792;
  static constexpr size_t kLaunch = 1796;
  static constexpr size_t kAreaSize = 255;  // every area but the text
};

// Library B's record: four areas of 255 UTF-16 units and a 32-bit entry id.
struct EntryRecordB {
  static constexpr size_t kSize = 2044;
  static constexpr size_t kTitle = 0;
  static constexpr size_t kText = 510;
  static constexpr size_t kOther = 1020;
  static constexpr size_t kImage = 1530;
  static constexpr size_t kEntryId = 2040;
  static constexpr size_t kAreaUnits = 255;
};

}  // namespace Zeq::Services::RSSReader
