// The one expander of date and time pictures, as GetDateFormatW and
// GetTimeFormatW read them. Text in single quotes is copied as it is (two
// quotes inside it give one); any character that is not an element letter
// is copied too.
//   date: d dd (day), ddd dddd (day name), M MM (month), MMM MMMM (month name),
//         y yy (year in the century), yyy yyyy (full year), g gg (era)
//   time: h hh (12-hour clock), H HH (24-hour clock), m mm, s ss, t tt (marker)
#pragma once

#include <string>
#include <string_view>

#include "platform/ce/types.h"

namespace ce {

// Time elements that a caller leaves out; a left-out element takes the text
// that separates it from the element before it (or, when it comes first,
// from the one after) with it, so "h:mm:ss tt" without seconds reads "h:mm tt".
struct TimeElementsLeftOut {
  bool seconds = false;
  bool minutes = false;
  bool marker = false;
};

// The caller has checked the fields; the day of the week is taken as given.
std::u16string ExpandDatePicture(const SYSTEMTIME& date, std::u16string_view picture);
std::u16string ExpandTimePicture(const SYSTEMTIME& time, std::u16string_view picture, TimeElementsLeftOut leftOut);

}  // namespace ce
