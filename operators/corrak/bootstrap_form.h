// The form the bootstrap posts: "MEID=...&MSISDN=...&NAI=...". Each value is
// percent-encoded where it would otherwise change the form's meaning or is
// not plain ASCII: "&", "=", "+", "%", space, control characters and every
// non-ASCII character (as its UTF-8 bytes); the rest, letters, digits and
// "@" among them, goes as it is. Empty values leave their keys with nothing
// after "=".
#pragma once

#include "foundation/strings/bstring.h"

namespace Velora::Services::CorrakBootstrap {

Velora::string BootstrapFormBody(const Velora::string& meid, const Velora::string& msisdn, const Velora::string& nai);

// One value as the form carries it.
Velora::string FormValue(const Velora::string& value);

}  // namespace Velora::Services::CorrakBootstrap
