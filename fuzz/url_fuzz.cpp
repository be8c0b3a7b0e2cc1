// Any text must parse, render, compare and combine without fault: URLs come
// from pages, scripts, settings and the network.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "foundation/strings/bstring.h"
#include "foundation/url/url.h"
#include "foundation/url/web_url.h"
#include "platform/ce/text.h"

namespace {

// Every reading a caller can make of one URL, on a copy so that each starts
// from the unparsed text.
void Exercise(const zentrix::URL& url) {
  for (int flags = 0; flags <= 3; ++flags) {
    url.Clone()->ToString(flags);
    url.Clone()->ToLogString(flags);
  }
  auto parts = url.Clone();
  parts->GetKind();
  parts->GetScheme();
  parts->GetPath();
  parts->GetLocation();
  parts->QueryToString();
  for (const auto& [key, value] : parts->GetQueryValues()) {
    if (!parts->HasQueryValue(key) || parts->GetQueryValue(key) != value) std::abort();
  }
  Velora::string name;
  url.Clone()->GetFileName(name);
  url.Clone()->RemoveFileName();
  url.Clone()->AppendPath(u"x.page");
  auto walked = url.Clone();
  for (int i = 0; i < 64 && walked->PopFrontDirectory().length() != 0; ++i) {
  }

  // A location always matches itself. (Taken as plain URLs: a web URL's
  // second parsing pass may read an odd text differently.)
  zentrix::URL same(url);
  if (zentrix::URL::Compare(url, url) != 1 || !same.Equals(url)) std::abort();

  const zentrix::URL base(u"\\Windows\\start.page?theme=dark");
  const zentrix::URL relative(u"images\\..\\icon.png?size=2");
  try {
    zentrix::URL::MakeAbsolute(base, url).ToString();
  } catch (const std::runtime_error&) {
  }
  try {
    url.MakeAbsolute(relative).ToString();
  } catch (const std::runtime_error&) {
  }
  zentrix::URL::Compare(url, base);
  zentrix::URL::Compare(base, url);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string units = ce::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  const Velora::string text(units.data(), static_cast<int32_t>(units.size()));
  Exercise(zentrix::URL(text));
  zentrix::WebURL web(text);
  Exercise(web);
  web.GetHost();
  web.GetUserName();
  web.GetPassword();
  web.GetPort();
  return 0;
}
