// A fake ticker library A: answers the item the device's settings hold (HKLM
// "Software\Velora\Device\Companions\TickerA": the texts "Title", "Text" and
// "Image"; "Speed", 100 unless set, taken as a signed number; "Red"; "None"
// non-zero makes the entry function answer 0) and writes each call to the
// journal as "companion ticker-a entry", "... speed" and "... launch TEXT".
// The launch text is the item's title. A text longer than its area fills it
// without a terminator, as a careless library would.
#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

#include "operators/ticker/ticker_abi.h"
#include "platform/ce/text.h"
#include "tools/fakes/companions/companion_device.h"

namespace {

using Zeq::Services::RSSReader::EntryRecordA;
constexpr char16_t kSettings[] = u"TickerA";

void PutText(uint8_t* area, size_t size, const char16_t* setting) {
  const std::string text = ce::Utf16ToUtf8(velora::fakes::SettingText(kSettings, setting));
  std::memcpy(area, text.data(), std::min(text.size(), size));
}

}  // namespace

COMPANION_EXPORT int ticker_entry(uint8_t* record) {
  velora::fakes::JournalCall(u"ticker-a", u"entry");
  if (velora::fakes::SettingNumber(kSettings, u"None", 0) != 0) return 0;
  PutText(record + EntryRecordA::kImage, EntryRecordA::kAreaSize, u"Image");
  PutText(record + EntryRecordA::kTitle, EntryRecordA::kAreaSize, u"Title");
  PutText(record + EntryRecordA::kText, EntryRecordA::kTextSize, u"Text");
  PutText(record + EntryRecordA::kLaunch, EntryRecordA::kAreaSize, u"Title");
  const uint32_t red = velora::fakes::SettingNumber(kSettings, u"Red", 0);
  for (size_t byte = 0; byte < 4; ++byte) record[EntryRecordA::kRed + byte] = static_cast<uint8_t>(red >> (8 * byte));
  return 1;
}

COMPANION_EXPORT int ticker_speed() {
  velora::fakes::JournalCall(u"ticker-a", u"speed");
  return static_cast<int>(velora::fakes::SettingNumber(kSettings, u"Speed", 100));
}

COMPANION_EXPORT void ticker_launch(const uint8_t* launchText) {
  const auto* end = static_cast<const uint8_t*>(std::memchr(launchText, 0, EntryRecordA::kAreaSize));
  const size_t length = end != nullptr ? static_cast<size_t>(end - launchText) : EntryRecordA::kAreaSize;
  velora::fakes::JournalCall(
      u"ticker-a", u"launch", ce::Utf8ToUtf16(std::string(reinterpret_cast<const char*>(launchText), length)));
}

static_assert(std::is_same_v<decltype(&ticker_entry), TickerEntryFunction>);
static_assert(std::is_same_v<decltype(&ticker_speed), TickerSpeedFunction>);
static_assert(std::is_same_v<decltype(&ticker_launch), TickerLaunchFunction>);
