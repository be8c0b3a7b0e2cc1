/*
 * Walks an HTML byte view once, looking for each '<'. MarkupReader classifies what follows as a
 * start tag, an end tag, an ignored construct or plain text. Tag names and the text runs between
 * tags go to the handler. Names and runs are views into the input. A '<' that is not markup stays
 * inside the surrounding text run.
 */
#include "services/messaging/html_tokenizer.h"

#include <cstring>

namespace Velora::database {
namespace {

constexpr bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
constexpr size_t kNotFound = std::string_view::npos;

// One piece of markup: what it is, its name for a tag, and where the text
// goes on after it (kNotFound when it is unfinished).
struct Markup {
  enum class Kind { NotMarkup, StartTag, EndTag, Ignored } kind;
  size_t next;
  std::string_view name;
};

// Reads the markup that starts at html[at] == '<'.
class MarkupReader {
 public:
  explicit MarkupReader(std::string_view html) : m_html(html) {}

  Markup Read(size_t at) const {
    const size_t next = at + 1;
    // A '<' as the last byte is unfinished markup.
    if (next >= m_html.size()) return Ignored(kNotFound);
    const char c = m_html[next];
    if (IsLetter(c)) return ReadTag(next, Markup::Kind::StartTag);
    if (c == '/') {
      if (next + 1 >= m_html.size()) return Ignored(kNotFound);
      if (IsLetter(m_html[next + 1])) return ReadTag(next + 1, Markup::Kind::EndTag);
      // A "</" that is not followed by a letter is text, and scanning goes on after the '<'.
      return {Markup::Kind::NotMarkup, next, {}};
    }
    if (c == '!') {
      // A comment runs to the first "-->" after "<!--". The search starts past the opening dashes,
      // so "<!-->" does not close itself.
      if (m_html.substr(next + 1, 2) == "--") return Ignored(After(m_html.find("-->", next + 3), 3));
      return Ignored(After(m_html.find('>', next), 1));
    }
    if (c == '?') return Ignored(After(m_html.find('>', next), 1));
    // Anything else after '<', such as a digit or a blank, is text: "a < b" stays as written.
    return {Markup::Kind::NotMarkup, next, {}};
  }

 private:
  static Markup Ignored(size_t next) { return {Markup::Kind::Ignored, next, {}}; }
  static size_t After(size_t found, size_t length) { return found == kNotFound ? kNotFound : found + length; }

  Markup ReadTag(size_t nameStart, Markup::Kind kind) const {
    size_t at = nameStart;
    while (at < m_html.size() && !IsSpace(m_html[at]) && m_html[at] != '>' && m_html[at] != '/') ++at;
    const size_t close = SkipAttributes(at);
    // Without a closing '>', next is kNotFound and the tag counts as unfinished.
    return {kind, close == kNotFound ? kNotFound : close + 1, m_html.substr(nameStart, at - nameStart)};
  }

  // Answers the position of the tag's closing '>'.
  size_t SkipAttributes(size_t at) const {
    while (at < m_html.size()) {
      const char c = m_html[at];
      if (c == '>') return at;
      // Only a '=' can start a quoted value. Every other byte, including those of unquoted values,
      // is stepped over one at a time until a '>'.
      if (c != '=') {
        ++at;
        continue;
      }
      ++at;
      while (at < m_html.size() && IsSpace(m_html[at])) ++at;
      if (at < m_html.size() && (m_html[at] == '"' || m_html[at] == '\'')) {
        const size_t closingQuote = m_html.find(m_html[at], at + 1);
        // A quote that is never closed makes the whole tag unfinished, even if a '>' follows it.
        if (closingQuote == kNotFound) return kNotFound;
        at = closingQuote + 1;
      }
    }
    return kNotFound;
  }

  std::string_view m_html;
};

}  // namespace

void TokenizeHtml(std::string_view html, HtmlTokenHandler& handler) {
  const MarkupReader reader(html);
  size_t textStart = 0;
  size_t at = 0;
  while (at < html.size()) {
    const void* found = std::memchr(html.data() + at, '<', html.size() - at);
    if (found == nullptr) break;
    const size_t open = static_cast<size_t>(static_cast<const char*>(found) - html.data());
    const Markup markup = reader.Read(open);
    // Text that is not markup does not end the current text run.
    if (markup.kind == Markup::Kind::NotMarkup) {
      at = markup.next;
      continue;
    }
    if (open > textStart) handler.OnText(html.substr(textStart, open - textStart));
    // Unfinished markup ends the walk: the text before it has been passed on, and the rest is
    // dropped.
    if (markup.next == kNotFound) return;
    if (markup.kind == Markup::Kind::StartTag) handler.OnStartTag(markup.name);
    if (markup.kind == Markup::Kind::EndTag) handler.OnEndTag(markup.name);
    textStart = at = markup.next;
  }
  // The text after the last markup goes out as the final run.
  if (html.size() > textStart) handler.OnText(html.substr(textStart));
}

}  // namespace Velora::database
