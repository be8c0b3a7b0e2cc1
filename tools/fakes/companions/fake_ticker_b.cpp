// A fake ticker library B: answers the item the device's settings hold (HKLM
// "Software\Velora\Device\Companions\TickerB": the texts "Title", "Text",
// "Other" and "Image"; "None" non-zero makes GetNextEntry answer 0), each
// item with the next entry id from 1, and writes each call to the journal as
// "companion ticker-b entry" and "companion ticker-b detail ID". A text
// longer than its area fills it without a terminator.
#include <algorithm>
#include <string>
#include <type_traits>

#include "operators/ticker/ticker_abi.h"
#include "tools/fakes/companions/companion_device.h"

namespace {

using Zeq::Services::RSSReader::EntryRecordB;
constexpr char16_t kSettings[] = u"TickerB";

void PutText(uint8_t* area, const char16_t* setting) {
  const std::u16string text = velora::fakes::SettingText(kSettings, setting);
  const size_t units = std::min(text.size(), EntryRecordB::kAreaUnits);
  for (size_t unit = 0; unit < units; ++unit) {
    area[2 * unit] = static_cast<uint8_t>(text[unit] & 0xFF);
    area[2 * unit + 1] = static_cast<uint8_t>(text[unit] >> 8);
  }
  if (units < EntryRecordB::kAreaUnits) area[2 * units] = area[2 * units + 1] = 0;
}

}  // namespace

COMPANION_EXPORT int GetNextEntry(uint8_t* record) {
  velora::fakes::JournalCall(u"ticker-b", u"entry");
  if (velora::fakes::SettingNumber(kSettings, u"None", 0) != 0) return 0;
  PutText(record + EntryRecordB::kTitle, u"Title");
  PutText(record + EntryRecordB::kText, u"Text");
  PutText(record + EntryRecordB::kOther, u"Other");
  PutText(record + EntryRecordB::kImage, u"Image");
  static int32_t lastId = 0;
  const uint32_t id = static_cast<uint32_t>(++lastId);
  for (size_t byte = 0; byte < 4; ++byte)
    record[EntryRecordB::kEntryId + byte] = static_cast<uint8_t>(id >> (8 * byte));
  return 1;
}

COMPANION_EXPORT void OnDetailClick(int32_t entryId) {
  velora::fakes::JournalCall(u"ticker-b", u"detail", velora::fakes::DecimalText(entryId));
}

static_assert(std::is_same_v<decltype(&GetNextEntry), TickerNextEntryFunction>);
static_assert(std::is_same_v<decltype(&OnDetailClick), TickerDetailClickFunction>);
