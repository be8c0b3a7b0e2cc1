// A text as one value of a URL: its UTF-8 bytes, each byte that is not an
// unreserved character of RFC 3986 (letters, digits, "-", ".", "_", "~")
// written as "%" and two capital hex digits, so that "&", "=", "#", "%" or a
// space in the value can never end it or start another part of the URL.
#pragma once

#include "foundation/strings/bstring.h"

namespace zentrix {

Velora::string PercentEncode(const Velora::string& text);

}  // namespace zentrix
