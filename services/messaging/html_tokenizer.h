// A small HTML tokenizer for mail bodies: start tags (their names; attributes
// are read past, a quoted value may hold '>'), end tags and the text between
// them, in document order. Comments, "<!...>" and "<?...?>" give nothing.
// Entities are left as written, and no element is implied: the text is
// exactly what the document holds. A tag left unfinished at the end of the
// input is dropped.
#pragma once

#include <string_view>

namespace Velora::database {

class HtmlTokenHandler {
 public:
  // Names as written (any case); text in runs between tags.
  virtual void OnStartTag(std::string_view name) = 0;
  virtual void OnEndTag(std::string_view name) = 0;
  virtual void OnText(std::string_view text) = 0;

 protected:
  ~HtmlTokenHandler() = default;
};

void TokenizeHtml(std::string_view html, HtmlTokenHandler& handler);

}  // namespace Velora::database
