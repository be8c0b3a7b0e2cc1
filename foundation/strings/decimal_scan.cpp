#include "foundation/strings/decimal_scan.h"

namespace zentrix {
namespace {

bool IsSpace(char16_t unit) { return unit == u' ' || (unit >= u'\t' && unit <= u'\r'); }

// Reads sign and digits into an unsigned 32-bit accumulator that wraps.
bool Scan(const char16_t* text, uint32_t* magnitude, bool* negative) {
  if (text == nullptr) return false;
  while (IsSpace(*text)) ++text;
  *negative = *text == u'-';
  if (*text == u'-' || *text == u'+') ++text;
  if (*text < u'0' || *text > u'9') return false;
  uint32_t value = 0;
  for (; *text >= u'0' && *text <= u'9'; ++text) value = value * 10u + static_cast<uint32_t>(*text - u'0');
  *magnitude = value;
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

bool ScanUnsigned32(const char16_t* text, uint32_t* value) {
  uint32_t magnitude;
  bool negative;
  if (!Scan(text, &magnitude, &negative)) return false;
  *value = negative ? 0u - magnitude : magnitude;
  return true;
}

}  // namespace zentrix
