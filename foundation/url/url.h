// zentrix::URL: how the system names a place — a local file, a page
// ("Velora://" and a page name, with query values) or a web address. A URL
// built from a text keeps the text and parses it on first use, so building
// one is cheap and a URL that is only passed along is never parsed. A plain
// value: copies are whole and independent.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "foundation/strings/bstring.h"

namespace zentrix {

class URL {
 public:
  enum Kind : int32_t { kEmpty = 0, kRelative = 1, kFile = 2, kHttp = 3, kHttps = 4, kOtherScheme = 5 };
  // ToString flags.
  enum : int { kNoScheme = 1, kNoQuery = 2 };
  // Keys ordered by code units, so that a rendering is the same whatever
  // order the values were set in.
  using QueryMap = std::map<Velora::string, Velora::string>;

  URL() = default;
  URL(const Velora::string& text);
  URL(const char16_t* text);
  URL(const URL& other) = default;
  URL& operator=(const URL& other) = default;
  virtual ~URL();

  // The stored path as it stands (the whole text until parsed).
  virtual Velora::string GetPath();
  virtual void SetPath(const Velora::string& path);
  // The location without scheme and query.
  virtual Velora::string GetLocation();
  // Kind 0 also empties the URL.
  virtual void SetKind(int32_t kind);
  // Hint 0 detects the kind from the text; hint 1 takes the whole text as the
  // path; any other hint keeps the kind and drops everything up to "://".
  // Query values are added to those already held.
  virtual void Parse(const Velora::string& text, int32_t kindHint);
  virtual void EnsureParsed();
  virtual bool NeedsParse() const;
  // A copy of the same class, for code that holds a URL by reference.
  virtual std::unique_ptr<URL> Clone() const;

  Velora::string ToString(int flags = 0);
  // ToString with any password and the value of every secret query key
  // replaced by "***": the only form a URL may take in a log line.
  Velora::string ToLogString(int flags = 0);
  // The key's value (an access code, a token) is never written to a log; the
  // mark goes with copies of the URL.
  void SetSecretQueryKey(const Velora::string& key) { m_secretKeys.insert(key); }

  // Throws std::runtime_error when `relative` is not relative or `absolute`
  // is. Query values of the base win over those of the relative URL.
  static URL MakeAbsolute(const URL& absolute, const URL& relative);
  URL MakeAbsolute(const URL& relative) const;
  // The running executable; throws std::runtime_error when its name cannot
  // be had. Parsed already, so that it can be shared between threads.
  static const URL& GetCurrentModuleUrl();
  // Empties the cached URL: the program's exit handler.
  static void ReleaseCurrentModuleUrl();

  // Removes and answers the first directory of the path as stored (a web
  // URL's query text stays out of it); "" when the path is down to a file
  // name.
  Velora::string PopFrontDirectory();
  bool GetFileName(Velora::string& out);
  bool RemoveFileName();
  // Joins with '\', as page and file paths are written on the phone.
  void AppendPath(const Velora::string& segment);

  // 1 the same location, 2 the same directory with a different last item,
  // 3 `a` below `b`, 4 `b` below `a` (or `a` empty), 0 unrelated. Query
  // values play no part.
  static int Compare(URL a, URL b);
  // The same location and the same query values.
  bool Equals(const URL& other);

  // The query map as it stands: a URL not yet parsed has none.
  void SetQueryValue(const Velora::string& key, const Velora::string& value);
  Velora::string GetQueryValue(const Velora::string& key) const;
  bool HasQueryValue(const Velora::string& key) const;
  const QueryMap& GetQueryValues() const { return m_query; }
  Velora::string QueryToString() const;

  int32_t GetKind();
  // For kind 5: the text up to and including "://".
  Velora::string GetScheme();

 protected:
  // GetLocation with any password masked.
  virtual Velora::string GetLocationForLog();

  bool m_parsed = false;
  QueryMap m_query;
  Velora::string m_scheme;
  int32_t m_kind = kEmpty;
  Velora::string m_path;
  std::set<Velora::string> m_secretKeys;

 private:
  // PopFrontDirectory on the part of the stored path from `from` on: moves
  // `from` past the directory instead of storing what remains, so that a
  // walk down many directories copies the path once, not once a directory.
  // `from` is 0 again when the URL was emptied.
  Velora::string PopFrontDirectoryFrom(int32_t& from);
  // Stores what a walk from PopFrontDirectoryFrom left of the path.
  void KeepPathFrom(int32_t from);

  Velora::string Render(int flags, bool forLog);
  Velora::string RenderQuery(bool forLog) const;
};

}  // namespace zentrix
