/*
 * Parses and renders URLs lazily. A URL built from text keeps the whole text in m_path. The first
 * GetKind, GetScheme or rendering call goes through EnsureParsed, which runs Parse once on that
 * text with m_kind as the hint, splitting it into scheme, path and query values. Rendering joins a
 * scheme prefix, the location and the query map in key order. In the log form, the values of
 * secret keys are masked.
 */
#include "foundation/url/url.h"

#include <string>

namespace zentrix {
namespace {

constexpr int32_t kHintDetect = 0;
constexpr int32_t kHintWholeText = 1;

// Where the path begins, and the kind found when asked to detect it. The
// scheme tests look anywhere in the text, not only at its start, as stored
// addresses have always been read; whatever stands in front of the scheme is
// dropped with it.
struct PathStart {
  int32_t kind;
  int32_t begin;
};

PathStart DetectKind(const Velora::string& text) {
  const struct {
    const char16_t* prefix;
    int32_t kind;
  } schemes[] = {{u"file://", URL::kFile}, {u"http://", URL::kHttp}, {u"https://", URL::kHttps}};
  for (const auto& scheme : schemes) {
    const int at = text.caselessfind(scheme.prefix);
    if (at >= 0) return {scheme.kind, at + static_cast<int32_t>(std::char_traits<char16_t>::length(scheme.prefix))};
  }
  if (text.At(0) == u'\\' || text.At(0) == u'/') return {URL::kFile, 0};
  const int at = text.find(u"://");
  if (at >= 0) return {URL::kOtherScheme, at + 3};
  return {URL::kRelative, 0};
}

}  // namespace

URL::URL(const Velora::string& text) : m_path(text) {}

URL::URL(const char16_t* text) : m_path(text) {}

URL::~URL() = default;

Velora::string URL::GetPath() { return m_path; }

void URL::SetPath(const Velora::string& path) { m_path = path; }

Velora::string URL::GetLocation() { return GetPath(); }

void URL::SetKind(int32_t kind) {
  if (kind == kEmpty) {
    m_path = Velora::string();
    // Only kEmpty clears the path and query; any other kind is just recorded.
    m_query.clear();
  }
  m_kind = kind;
}

void URL::Parse(const Velora::string& text, int32_t kindHint) {
  if (text.length() == 0) {
    SetKind(kEmpty);
    return;
  }
  m_scheme = Velora::string();
  int32_t begin = 0;
  // An unset kind is kEmpty, which equals kHintDetect, so a URL built from text detects its kind
  // on first use.
  if (kindHint == kHintDetect) {
    const PathStart start = DetectKind(text);
    SetKind(start.kind);
    begin = start.begin;
  } else if (kindHint != kHintWholeText) {
    const int at = text.find(u"://");
    begin = at < 0 ? 0 : at + 3;
  }
  if (m_kind == kOtherScheme) m_scheme = text.midstr(0, begin);

  const Velora::string rest = text.mid(begin);
  Velora::string query;
  // Without a '?', the rest is the whole path and the query map keeps the values it held.
  if (!rest.split(u'?', m_path, query)) {
    m_path = rest;
    return;
  }
  Bstrlib::BStringList fields;
  query.SplitToList(fields);
  for (const Velora::string& field : fields) {
    Velora::string key, value;
    // A field without '=' is skipped, and for a repeated key the later value replaces the earlier
    // one.
    if (field.split(u'=', key, value)) SetQueryValue(key, value);
  }
}

void URL::EnsureParsed() {
  if (!NeedsParse()) return;
  m_parsed = true;
  // The text is copied first because Parse assigns m_path while it still reads the text.
  Parse(Velora::string(m_path), m_kind);
}

// An empty path never needs parsing, so an empty URL stays unparsed.
bool URL::NeedsParse() const { return !m_parsed && m_path.length() != 0; }

std::unique_ptr<URL> URL::Clone() const { return std::make_unique<URL>(*this); }

Velora::string URL::ToString(int flags) { return Render(flags, false); }

Velora::string URL::ToLogString(int flags) { return Render(flags, true); }

Velora::string URL::Render(int flags, bool forLog) {
  EnsureParsed();
  Velora::string text;
  if ((flags & kNoScheme) == 0) {
    if (m_kind == kHttp) text = u"http://";
    if (m_kind == kOtherScheme) text = m_scheme;
  }
  text += forLog ? GetLocationForLog() : GetLocation();
  if ((flags & kNoQuery) == 0) text += RenderQuery(forLog);
  return text;
}

void URL::SetQueryValue(const Velora::string& key, const Velora::string& value) { m_query[key] = value; }

Velora::string URL::GetQueryValue(const Velora::string& key) const {
  const auto found = m_query.find(key);
  return found == m_query.end() ? Velora::string() : found->second;
}

bool URL::HasQueryValue(const Velora::string& key) const { return m_query.contains(key); }

Velora::string URL::QueryToString() const { return RenderQuery(false); }

Velora::string URL::RenderQuery(bool forLog) const {
  Velora::string text;
  for (const auto& [key, value] : m_query) {
    // The first pair opens with '?' and each later one with '&', so {a: 1, b: 2} renders as
    // "?a=1&b=2".
    text += text.length() == 0 ? u'?' : u'&';
    text += key;
    text += u'=';
    // Only the value is masked; the key is still written.
    text += forLog && m_secretKeys.contains(key) ? Velora::string(u"***") : value;
  }
  return text;
}

int32_t URL::GetKind() {
  EnsureParsed();
  return m_kind;
}

Velora::string URL::GetScheme() {
  EnsureParsed();
  return m_scheme;
}

}  // namespace zentrix
