// Turns an HTML text (UTF-8) into the plain text a message shows: markup and
// hidden sections dropped, white space collapsed, line breaks for blocks,
// entities replaced.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/strings/bstring.h"
#include "services/messaging/html_tokenizer.h"

namespace Velora::database {

class HtmlToTextConverter final : private HtmlTokenHandler {
 public:
  // The result is added to what `output` holds; null converts nothing.
  explicit HtmlToTextConverter(Velora::string* output) : m_output(output) {}

  // Always 1. Bytes that are not UTF-8 show as U+FFFD.
  int Convert(const char* bytes, uint32_t count);

 private:
  struct Element {
    std::string name;  // upper case
    bool showsText;
    bool hidden;
  };

  void OnStartTag(std::string_view name) override;
  void OnEndTag(std::string_view name) override;
  void OnText(std::string_view text) override;

  void AppendLineBreak();
  // Runs of blanks and line ends collapse into one blank, none after a line
  // break.
  void AppendCollapsing(std::string_view utf8);

  Velora::string* m_output;
  std::u16string m_text;  // the output while a conversion runs
  std::vector<Element> m_stack;
};

}  // namespace Velora::database
