// The charset an HTML body declares in its content-type meta element.
#pragma once

#include <string>
#include <string_view>

namespace Velora::database {

// Lower case; empty when the body has no "content-type", no "charset", or a
// charset value that is not followed by a double quote. The value is read
// from the first "charset" anywhere in the body to the first double quote:
// `charset=iso-8859-1">` gives iso-8859-1, `charset="koi8-r"` nothing.
// The bytes are read up to their first zero.
std::string FindHtmlCharset(std::string_view html);

}  // namespace Velora::database
