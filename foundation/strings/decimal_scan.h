// Reads a decimal number the way the phone's C library scans "%d", "%ld" and
// "%u": white space is skipped, a sign is taken, digits are read up to the
// first character that is not one ("12abc" reads 12), and at least one digit
// is needed. Values wrap modulo 2^32 ("%u" of "-1" is 4294967295; "long" is
// 32 bits on the phone).
#pragma once

#include <cstdint>

namespace zentrix {

bool ScanSigned32(const char16_t* text, int32_t* value);
bool ScanUnsigned32(const char16_t* text, uint32_t* value);
// "%ld" read as above, except that a number outside 32 bits is refused
// rather than wrapped onto another one.
bool ScanSigned32Exact(const char16_t* text, int32_t* value);

}  // namespace zentrix
