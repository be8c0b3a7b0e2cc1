// The one escaping of web addresses that the search box builds. Text the user
// typed goes into an address only as a query component, so that none of its
// characters can end the value or start another parameter; the configured
// address parts are the owner's own and keep their delimiters.
#pragma once

#include <string>
#include <string_view>

namespace Velora::Services::google_suggestion {

enum class UrlPart {
  // Every byte of the UTF-8 text outside A-Z a-z 0-9 - . _ ~ as %XX.
  QueryComponent,
  // Only controls, space and bytes of characters outside ASCII as %XX.
  Address,
};

// Upper-case hex digits; a lone surrogate is taken as U+FFFD.
std::u16string EscapeUrl(std::u16string_view text, UrlPart part);

}  // namespace Velora::Services::google_suggestion
