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
  int32_t from = 0;
  Velora::string directory = PopFrontDirectoryFrom(from);
  KeepPathFrom(from);
  return directory;
}

// Backslashes in front are skipped before slashes, so that "/\a" answers an
// empty directory and leaves "a".
Velora::string URL::PopFrontDirectoryFrom(int32_t& from) {
  int32_t start = from;
  while (m_path.At(start) == u'\\') ++start;
  while (m_path.At(start) == u'/') ++start;
  const int at = m_path.findchr(kSeparators, start);
  if (at >= 0) {
    from = at + 1;
    SetKind(kRelative);
    return m_path.midstr(start, at - start);
  }
  // A last segment with a '.' is taken for a file name and stays.
  if (m_path.find(u'.', start) >= 0) return Velora::string();
  const Velora::string last = m_path.mid(start);
  SetKind(kEmpty);
  from = 0;
  return last;
}

void URL::KeepPathFrom(int32_t from) {
  if (from > 0) m_path = m_path.mid(from);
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
