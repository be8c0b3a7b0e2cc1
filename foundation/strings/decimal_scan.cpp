/*
 * Parses decimal UTF-16 text into 32-bit values. Scan skips white space, takes a sign and reads
 * digits into a wrapping 32-bit accumulator beside a saturating 64-bit one. The three public
 * readers turn its magnitude and sign into a value, either wrapped modulo 2^32 or, in the exact
 * reader, refused when out of range.
 */
#include "foundation/strings/decimal_scan.h"

#include <algorithm>

namespace zentrix {
namespace {

bool IsSpace(char16_t unit) { return unit == u' ' || (unit >= u'\t' && unit <= u'\r'); }

// Reads sign and digits into an unsigned 32-bit accumulator that wraps;
// `exceeds` says whether the digits were past 32 bits.
bool Scan(const char16_t* text, uint32_t* magnitude, bool* negative, bool* exceeds = nullptr) {
  if (text == nullptr) return false;
  while (IsSpace(*text)) ++text;
  *negative = *text == u'-';
  if (*text == u'-' || *text == u'+') ++text;
  if (*text < u'0' || *text > u'9') return false;
  uint32_t value = 0;
  uint64_t exact = 0;
  constexpr uint64_t kBeyond = uint64_t{1} << 32;
  for (; *text >= u'0' && *text <= u'9'; ++text) {
    value = value * 10u + static_cast<uint32_t>(*text - u'0');
    // Saturates at 2^32 so it cannot overflow: "4294967296" wraps value to 0 but leaves exact at
    // 2^32, so exceeds is set.
    exact = std::min(exact * 10u + static_cast<uint64_t>(*text - u'0'), kBeyond);
  }
  *magnitude = value;
  if (exceeds != nullptr) *exceeds = exact >= kBeyond;
  return true;
}

}  // namespace

bool ScanSigned32(const char16_t* text, int32_t* value) {
  uint32_t magnitude;
  bool negative;
  if (!Scan(text, &magnitude, &negative)) return false;
  *value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
  return true;
}

bool ScanSigned32Exact(const char16_t* text, int32_t* value) {
  uint32_t magnitude;
  bool negative, exceeds;
  if (!Scan(text, &magnitude, &negative, &exceeds) || exceeds) return false;
  // 2^31 is the one magnitude that fits only with a minus sign.
  if (magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu)) return false;
  *value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
  return true;
}

bool ScanUnsigned32(const char16_t* text, uint32_t* value) {
  uint32_t magnitude;
  bool negative;
  if (!Scan(text, &magnitude, &negative)) return false;
  *value = negative ? 0u - magnitude : magnitude;
  return true;
}

}  // namespace zentrix
