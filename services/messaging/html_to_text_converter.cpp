/*
 * Feeds UTF-8 HTML through the tokenizer into an element stack that decides which text is shown.
 * It builds the plain text as UTF-16, then replaces entities, trims it and writes it back to the
 * output string. Start tags push an element whose hidden state follows its parent's. End tags pop
 * back to the matching element. Text runs are appended with white space collapsed.
 */
#include "services/messaging/html_to_text_converter.h"

#include <algorithm>

#include "platform/ce/system_language.h"
#include "platform/ce/text.h"
#include "services/messaging/html_text_entities.h"

namespace Velora::database {
namespace {

constexpr LANGID kJapanese = 1041;
constexpr LANGID kChineseTraditional = 1028;
constexpr std::u16string_view kWhiteSpace = u" \t\v\f\r\n";

// Upper-cases ASCII only, so tag names compare the same under every locale.
std::string UpperName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return upper;
}

void Trim(std::u16string& text) {
  const size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::u16string::npos) {
    text.clear();
    return;
  }
  // The end is erased before the start, so the index of the first kept unit stays valid.
  text.erase(text.find_last_not_of(kWhiteSpace) + 1);
  text.erase(0, first);
}

}  // namespace

int HtmlToTextConverter::Convert(const char* bytes, uint32_t count) {
  // A null output still answers 1, with nothing converted.
  if (m_output == nullptr) return 1;
  // Starting from what the output already holds makes the result an append. That earlier text also
  // goes through the entity, trim and reference passes.
  m_text.assign(m_output->view());
  TokenizeHtml(std::string_view(bytes, count), *this);
  ReplaceHtmlEntities(m_text);
  Trim(m_text);
  const LANGID language = GetUserDefaultUILanguage();
  // Decimal references outside the table are replaced only under a Japanese or Traditional Chinese
  // UI language.
  if (language == kJapanese || language == kChineseTraditional) ReplaceDecimalReferences(m_text);
  *m_output = Velora::string(m_text.data(), static_cast<int32_t>(m_text.size()));
  m_text.clear();
  return 1;
}

void HtmlToTextConverter::OnStartTag(std::string_view name) {
  std::string upper = UpperName(name);
  // BR is never pushed, so a bare <br> or <br/> needs no end tag and leaves the stack as it is.
  if (upper == "BR") {
    AppendLineBreak();
    return;
  }
  Element element{std::move(upper), true, false};
  // The HTML element hides only its own direct text, because showsText is not inherited. The
  // hidden flag is inherited, so everything inside HEAD or STYLE stays out.
  if (element.name == "HTML") element.showsText = false;
  if (element.name == "HEAD" || element.name == "STYLE") element.hidden = true;
  if (!m_stack.empty() && m_stack.back().hidden) element.hidden = true;
  if (element.hidden) element.showsText = false;
  m_stack.push_back(std::move(element));
}

void HtmlToTextConverter::OnEndTag(std::string_view name) {
  if (m_stack.empty()) return;
  const std::string upper = UpperName(name);
  if (upper == "BR") return;
  // The end of a block gives a line break and the end of a cell gives a collapsing blank, both
  // before the stack is unwound.
  if (upper == "DIV" || upper == "P" || upper == "TABLE" || upper == "TR") AppendLineBreak();
  if (upper == "TD" || upper == "TH") AppendCollapsing(" ");
  const auto match = std::find_if(m_stack.rbegin(), m_stack.rend(), [&](const Element& e) { return e.name == upper; });
  // Pops the innermost matching element and everything opened after it: with HTML BODY P B open,
  // </P> leaves HTML BODY. An end tag with no open match changes nothing.
  if (match != m_stack.rend()) m_stack.erase(std::prev(match.base()), m_stack.end());
}

void HtmlToTextConverter::OnText(std::string_view text) {
  // Text before any start tag is shown. After that, only the innermost open element decides.
  if (m_stack.empty() || m_stack.back().showsText) AppendCollapsing(text);
}

void HtmlToTextConverter::AppendLineBreak() {
  // An empty text gets a break as well, which Trim removes later.
  if (m_text.empty() || (m_text.back() != u'\n' && m_text.back() != u'\r')) m_text += u'\n';
}

void HtmlToTextConverter::AppendCollapsing(std::string_view utf8) {
  const char16_t last = m_text.empty() ? u'\0' : m_text.back();
  bool afterBreak = last == u'\n' || last == u'\r';
  bool afterSpace = last == u' ';
  size_t at = 0;
  while (at < utf8.size()) {
    const char c = utf8[at];
    if (static_cast<unsigned char>(c) >= 0x80) {
      // A run of non-ASCII bytes is decoded as one; none of its characters
      // is a blank or a line end.
      size_t end = at;
      while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) >= 0x80) ++end;
      m_text += ce::Utf8ToUtf16(utf8.substr(at, end - at));
      afterBreak = afterSpace = false;
      at = end;
      continue;
    }
    if (c == '\n' || c == '\r') {
      // A line end in the source becomes at most one blank, and none right after a break or a
      // blank.
      if (!afterBreak && !afterSpace) m_text += u' ';
      afterBreak = true;
      afterSpace = false;
    } else if (c == ' ') {
      if (!afterBreak && !afterSpace) m_text += u' ';
      afterSpace = true;
      afterBreak = false;
    } else {
      m_text += static_cast<char16_t>(c);
      afterBreak = afterSpace = false;
    }
    ++at;
  }
}

}  // namespace Velora::database
