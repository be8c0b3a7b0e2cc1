#include "foundation/url/url_log.h"

namespace zentrix {
namespace {

constexpr char16_t kMask[] = u"***";

}  // namespace

// An unsplit web address still carries "user:password@" at the front of its
// path; other kinds have no authority to mask.
Velora::string URL::GetLocationForLog() {
  Velora::string location = GetLocation();
  if (m_kind != kHttp && m_kind != kHttps && m_kind != kOtherScheme) return location;
  const int authorityEnd = location.findchr(u"\\/");
  const int at = location.find(u'@');
  if (at < 0 || (authorityEnd >= 0 && at > authorityEnd)) return location;
  const int colon = location.find(u':');
  if (colon < 0 || colon > at || colon + 1 == at) return location;
  location.replace(colon + 1, at - colon - 1, kMask);
  return location;
}

Velora::Log::LogStream& operator<<(Velora::Log::LogStream& stream, const URL& url) {
  // Rendering may parse, and a copy keeps the caller's URL as it was.
  return stream << url.Clone()->ToLogString();
}

}  // namespace zentrix
