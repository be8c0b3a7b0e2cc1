// Walking and editing the path of a URL, as navigation and file look-ups
// need it. Both '\' and '/' separate segments: page paths are written with
// either.
#include <stdexcept>

#include "foundation/url/url.h"

namespace zentrix {
namespace {

constexpr char16_t kSeparators[] = u"\\/";

// The path without its query text: a query value may itself hold separators.
Velora::string WithoutQuery(const Velora::string& path) {
  Velora::string cut(path);
  const int at = cut.find(u'?');
  if (at >= 0) cut.trunc(at);
  return cut;
}

}  // namespace

Velora::string URL::PopFrontDirectory() {
  EnsureParsed();
  Velora::string path = GetPath();
  path.ltrim(u"\\");
  path.ltrim(u"/");
  const int at = path.findchr(kSeparators);
  if (at >= 0) {
    const Velora::string directory = path.midstr(0, at);
    SetPath(path.mid(at + 1));
    SetKind(kRelative);
    return directory;
  }
  // A last segment with a '.' is taken for a file name and stays.
  if (path.find(u'.') >= 0) return Velora::string();
  SetKind(kEmpty);
  return path;
}

bool URL::GetFileName(Velora::string& out) {
  const Velora::string path = WithoutQuery(GetPath());
  if (path.length() == 0) return false;
  const int at = path.reversefindchr(kSeparators, path.length());
  out = at <= 0 ? path : path.mid(at + 1);
  return out.length() != 0;
}

bool URL::RemoveFileName() {
  const Velora::string path = WithoutQuery(GetPath());
  if (path.length() == 0) return false;
  const int at = path.reversefindchr(kSeparators, path.length());
  SetPath(at < 0 ? Velora::string() : path.midstr(0, at));
  return true;
}

void URL::AppendPath(const Velora::string& segment) {
  EnsureParsed();
  Velora::string path = GetPath();
  path.rtrim(kSeparators);
  if (path.length() != 0) path += u'\\';
  SetPath(path + segment);
}

URL URL::MakeAbsolute(const URL& absolute, const URL& relative) {
  URL part(relative);
  if (part.m_kind == kEmpty) part.EnsureParsed();
  if (part.m_kind != kRelative) {
    throw std::runtime_error("URL::MakeAbsolute was passed an absolute URL as the 'relative' parameter.");
  }
  URL result(absolute);
  if (result.m_kind == kEmpty) result.EnsureParsed();
  if (result.m_kind == kRelative) {
    throw std::runtime_error("URL::MakeAbsolute was passed a relative URL as the 'absolute' parameter.");
  }
  result.RemoveFileName();
  result.AppendPath(part.ToString(kNoQuery));
  for (const auto& [key, value] : part.m_query) {
    if (!result.HasQueryValue(key)) result.SetQueryValue(key, value);
  }
  return result;
}

URL URL::MakeAbsolute(const URL& relative) const { return MakeAbsolute(*this, relative); }

}  // namespace zentrix
