/*
 * Turns date and time pictures into text. Expand walks a picture once, copying quoted text and
 * non-letters. It hands each run of one element letter, with the run's length, to a callback that
 * answers the element's text or nullopt to leave it out. ExpandDatePicture and ExpandTimePicture
 * supply the two callbacks, built on Number for digits and Name for locale strings.
 */
#include "platform/ce/time/date_time_picture.h"

#include <functional>
#include <optional>

#include "platform/ce/format.h"
#include "platform/ce/locale.h"

namespace ce {
namespace {

// Answers the text of an element, or nullopt when the element is left out.
using ElementText = std::function<std::optional<std::u16string>(char16_t letter, size_t count)>;

std::u16string Expand(std::u16string_view picture, std::u16string_view letters, const ElementText& element) {
  std::u16string out;
  // keptEnd is the length of out just after the last kept element. anyKept and skipSeparator
  // decide which literals a left-out element takes with it.
  size_t keptEnd = 0;
  bool anyKept = false;
  bool skipSeparator = false;
  const auto literal = [&](char16_t unit) {
    if (!skipSeparator) out += unit;
  };
  for (size_t i = 0; i < picture.size();) {
    const char16_t unit = picture[i];
    if (unit == u'\'') {
      // Quoted text runs to the next lone quote or to the end of the picture.
      for (++i; i < picture.size(); ++i) {
        if (picture[i] == u'\'') {
          // A quote followed by another is one literal quote: i steps to the second quote, which
          // is appended. A lone quote closes the run and is skipped, and an unclosed run goes to
          // the end. '' outside quotes opens and closes at once and gives nothing.
          if (i + 1 >= picture.size() || picture[i + 1] != u'\'') {
            ++i;
            break;
          }
          ++i;
        }
        literal(picture[i]);
      }
      continue;
    }
    if (letters.find(unit) == std::u16string_view::npos) {
      literal(unit);
      ++i;
      continue;
    }
    // A run of one letter is a single element, so "dddd" is d with count 4.
    size_t count = 1;
    while (i + count < picture.size() && picture[i + count] == unit) ++count;
    i += count;
    const auto text = element(unit, count);
    if (!text) {
      // A left-out element removes everything after the last kept element, which is its leading
      // separator. With nothing kept yet, the literals after it are skipped until the next kept
      // element. For "h:mm:ss tt" without seconds, "5:07:" is cut to "5:07" and " PM" follows; for
      // "tt h:mm" without the marker, the space is dropped.
      out.resize(keptEnd);
      skipSeparator = !anyKept;
      continue;
    }
    out += *text;
    keptEnd = out.size();
    anyKept = true;
    skipSeparator = false;
  }
  return out;
}

std::u16string Number(unsigned value, size_t count) {
  // A count of 2 or more pads to two digits, so 5 gives "05"; a count of 1 gives "5".
  return count >= 2 ? Format(u"%02u", value) : Format(u"%u", value);
}

// Names come from LOCALE_USER_DEFAULT, and a missing name gives empty text.
std::u16string Name(LCTYPE type) { return LocaleValue(LOCALE_USER_DEFAULT, type).value_or(u""); }

}  // namespace

std::u16string ExpandDatePicture(const SYSTEMTIME& date, std::u16string_view picture) {
  return Expand(picture, u"dMyg", [&](char16_t letter, size_t count) -> std::optional<std::u16string> {
    switch (letter) {
      case u'd':
        if (count <= 2) return Number(date.wDay, count);
        // Day names start with Monday; SYSTEMTIME's week starts on Sunday.
        return Name((count == 3 ? LOCALE_SABBREVDAYNAME1 : LOCALE_SDAYNAME1) + (date.wDayOfWeek + 6u) % 7u);
      case u'M':
        if (count <= 2) return Number(date.wMonth, count);
        // MMM takes the abbreviated name and four or more letters the full name, each at offset
        // month - 1 from the first name.
        return Name((count == 3 ? LOCALE_SABBREVMONTHNAME1 : LOCALE_SMONTHNAME1) + date.wMonth - 1u);
      // For year 1605, y gives "5", yy gives "05", and three or more letters give "1605".
      case u'y': return count <= 2 ? Number(date.wYear % 100u, count) : Format(u"%u", unsigned{date.wYear});
      // The only letter left is g, which gives A.D. at any count.
      default: return std::u16string(u"A.D.");
    }
  });
}

std::u16string ExpandTimePicture(const SYSTEMTIME& time, std::u16string_view picture, TimeElementsLeftOut leftOut) {
  return Expand(picture, u"hHmst", [&](char16_t letter, size_t count) -> std::optional<std::u16string> {
    switch (letter) {
      // Hours 0 and 12 read 12, and 13 reads 1.
      case u'h': return Number(time.wHour % 12u == 0 ? 12u : time.wHour % 12u, count);
      case u'H': return Number(time.wHour, count);
      case u'm':
        if (leftOut.minutes) return std::nullopt;
        return Number(time.wMinute, count);
      case u's':
        // Leaving out minutes also leaves out seconds.
        if (leftOut.seconds || leftOut.minutes) return std::nullopt;
        return Number(time.wSecond, count);
      default: {
        if (leftOut.marker) return std::nullopt;
        const std::u16string marker = Name(time.wHour < 12 ? LOCALE_S1159 : LOCALE_S2359);
        // A single t keeps only the marker's first unit, so "PM" becomes "P".
        return count == 1 ? marker.substr(0, 1) : marker;
      }
    }
  });
}

}  // namespace ce
