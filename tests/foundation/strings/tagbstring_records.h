// Records for the text-buffer routine tests, made and freed as the routines
// expect.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/strings/tagbstring.h"
#include "platform/lua/fast_alloc.h"

namespace velora::testing {

struct RecordDeleter {
  void operator()(Bstrlib::tagbstring* record) const { Bstrlib::tbdestroy(record); }
};
using Record = std::unique_ptr<Bstrlib::tagbstring, RecordDeleter>;

// A record of an exact capacity, allocated as tbdestroy expects.
inline Record WithCapacity(std::u16string_view text, int32_t capacity) {
  auto* record = static_cast<Bstrlib::tagbstring*>(fast_malloc(sizeof(Bstrlib::tagbstring)));
  auto* buffer = static_cast<char16_t*>(fast_malloc(static_cast<size_t>(capacity) * sizeof(char16_t)));
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  *record = Bstrlib::tagbstring{capacity, static_cast<int32_t>(text.size()), buffer};
  return Record(record);
}

inline Record FromText(std::u16string_view text) {
  return Record(Bstrlib::tbfromtext(std::u16string(text).c_str(), 0));
}

// A read-only record over text that is not ours, as the string class makes them.
inline Bstrlib::tagbstring View(std::u16string_view text) {
  return Bstrlib::tagbstring{0, static_cast<int32_t>(text.size()), const_cast<char16_t*>(text.data())};
}

inline std::u16string Text(const Bstrlib::tagbstring* record) { return std::u16string(record->text, record->size); }

}  // namespace velora::testing
