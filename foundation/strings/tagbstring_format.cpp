#include "foundation/strings/tagbstring.h"

#include <cstdint>
#include <limits>

#include "platform/ce/format.h"
#include "platform/ce/text.h"

namespace Bstrlib {
namespace {

// The largest size the loop may try: the record holds size + 2 units.
constexpr int64_t kLargestSize = std::numeric_limits<int32_t>::max() - 2;

}  // namespace

tagbstring* tbformat(const char16_t* format, std::span<const ce::FormatArg> args) {
  if (format == nullptr) return nullptr;
  // Most results are not much longer than their format, so twice its length
  // is usually enough for the first attempt.
  const size_t formatLength = ce::TextLength(format);
  if (formatLength > static_cast<size_t>(kLargestSize / 2)) return nullptr;
  int32_t size = static_cast<int32_t>(2 * formatLength);
  if (size < 15) size = 16;

  tagbstring* record = tbfromtext(u"", size + 2);
  if (record == nullptr) {
    // Short of memory: start from the smallest record and let it grow.
    size = 1;
    record = tbfromtext(u"", 3);
    if (record == nullptr) return nullptr;
  }
  for (;;) {
    const int reported = ce::FormatCounted(record->text, static_cast<size_t>(size) + 1, format, args);
    // A result that filled the room is left without its terminator.
    record->text[size] = 0;
    record->size = static_cast<int32_t>(ce::TextLength(record->text));
    if (record->size < size) return record;
    const int64_t next = reported > size ? reported : int64_t{size} * 2;
    if (next > kLargestSize || tbreserve(record, static_cast<int32_t>(next) + 2) != BSTR_OK) {
      tbdestroy(record);
      return nullptr;
    }
    size = static_cast<int32_t>(next);
  }
}

}  // namespace Bstrlib
