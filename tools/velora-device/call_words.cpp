/*
 * Parses the option words of a call into a CALLLOGENTRY and gives the word for a call's direction.
 * ParseCallWords reads the words as option and value pairs and hands each value to ParseDirection,
 * ParseUtc, ParseDecimal or TextField; the times are filled in after the loop. kDirections serves
 * both parsing and DirectionWord, so a direction's index in it is its IOM value.
 */
#include "tools/velora-device/call_words.h"

#include <charconv>
#include <string_view>

#include "platform/ce/text.h"
#include "platform/ce/time/clock.h"
#include "tools/velora-device/local_time_text.h"

namespace velora::device {
namespace {

// The index of each word is the IOM value it stands for ("missed" 0, "outgoing" 2), so reordering
// changes what is stored and printed.
constexpr std::string_view kDirections[] = {"missed", "incoming", "outgoing"};

// "2024-05-01T12:30:00Z": a UTC time.
std::optional<FILETIME> ParseUtc(std::string_view word) {
  // The trailing Z is required and stripped, and the rest is parsed as a local time.
  // SystemTimeToFileTime converts it with no zone applied, so "2024-05-01T12:30Z" stays 12:30 UTC.
  if (word.empty() || word.back() != 'Z') return std::nullopt;
  const auto time = ParseLocalTime(word.substr(0, word.size() - 1));
  FILETIME utc = 0;
  if (!time || !SystemTimeToFileTime(&*time, &utc)) return std::nullopt;
  return utc;
}

std::optional<IOM> ParseDirection(std::string_view word) {
  for (size_t d = 0; d < std::size(kDirections); ++d) {
    if (word == kDirections[d]) return static_cast<IOM>(d);
  }
  return std::nullopt;
}

// Returns the entry's member for a text option so the caller can assign to it; nullptr means an
// unknown option, which ParseCallWords reports as "no option".
std::optional<std::u16string>* TextField(CALLLOGENTRY& entry, std::string_view option) {
  if (option == "--number") return &entry.pszNumber;
  if (option == "--name") return &entry.pszName;
  if (option == "--name-type") return &entry.pszNameType;
  if (option == "--note") return &entry.pszNote;
  return nullptr;
}

}  // namespace

std::optional<DWORD> ParseDecimal(std::string_view word) {
  DWORD value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // from_chars into a DWORD takes no sign; "4294967296" fails as out of range, and "12x" fails
  // because end stops short of the word's end.
  if (word.empty() || ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

std::string_view DirectionWord(IOM direction) {
  // Any IOM at or beyond the table's size prints "?".
  return direction < std::size(kDirections) ? kDirections[direction] : "?";
}

std::optional<CALLLOGENTRY> ParseCallWords(const std::vector<std::string>& words, std::string* error) {
  CALLLOGENTRY entry;
  std::optional<IOM> direction;
  std::optional<FILETIME> start, end;
  // Words are read two at a time; an odd count leaves the last option without a value, so
  // {"--name"} fails with "--name wants a value".
  for (size_t i = 0; i < words.size(); i += 2) {
    const std::string& option = words[i];
    if (i + 1 >= words.size()) {
      *error = option + " wants a value";
      return std::nullopt;
    }
    const std::string& value = words[i + 1];
    bool valid = true;
    // A repeated option overwrites its earlier value: "--direction missed --direction incoming"
    // gives incoming.
    if (option == "--direction") {
      direction = ParseDirection(value);
      valid = direction.has_value();
    } else if (option == "--start" || option == "--end") {
      const auto time = ParseUtc(value);
      (option == "--start" ? start : end) = time;
      valid = time.has_value();
    } else if (option == "--flags") {
      const auto flags = ParseDecimal(value);
      // A bad value stores 0, but the call is rejected just below anyway.
      entry.flags = flags.value_or(0);
      valid = flags.has_value();
    } else if (auto* field = TextField(entry, option)) {
      *field = ce::Utf8ToUtf16(value);
    } else {
      *error = "no option " + option;
      return std::nullopt;
    }
    if (!valid) {
      *error = "a wrong value for " + option + ": " + value;
      return std::nullopt;
    }
  }
  // --direction is the only required option.
  if (!direction) {
    *error = "a call wants --direction missed|incoming|outgoing";
    return std::nullopt;
  }
  entry.iom = *direction;
  // The defaults are applied after the loop so --end may come before --start; without --end the
  // end equals the start, given or now, which makes a call of zero length.
  entry.ftStartTime = start.value_or(ce::SystemTimeNow());
  entry.ftEndTime = end.value_or(entry.ftStartTime);
  return entry;
}

}  // namespace velora::device
