// The plain text each kind of stored message body reads as: the MIME source,
// the plain 8-bit text and the HTML text. `bytes` ends in a zero byte beyond
// `length`, as ReadStreamProperty leaves it.
#pragma once

#include <cstdint>

#include "foundation/strings/bstring.h"

namespace Velora::database {

// The first text part; the top-level "to" header goes to `receiver` unless it is null.
Velora::string MimeBodyText(const char* bytes, uint32_t length, Velora::string* receiver);

// The text up to its first zero byte as UTF-8. On a Japanese interface the
// code-page check settles the code page first, and the text is read in it.
Velora::string PlainBodyText(const char* bytes, uint32_t length);

// In the charset its content-type meta element declares; UTF-8 when the
// device does not know that charset, the raw bytes when it declares none.
Velora::string HtmlBodyText(const char* bytes, uint32_t length);

}  // namespace Velora::database
