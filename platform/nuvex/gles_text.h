// The engine's text element, as far as measuring its text needs it: the font
// it draws with and the width its layout gives it. Wrapped text breaks
// between words within that width.
#pragma once

#include <cstdint>
#include <string>

namespace nuvex {

struct TextFont {
  std::u16string name;   // the family ("" the engine's own)
  std::u16string style;  // the engine's second font string, kept as given
  int32_t size = 0;      // line height in pixels
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
};

class GLESText {
 public:
  const TextFont& GetFont() const { return font_; }
  void SetFont(TextFont font) { font_ = std::move(font); }
  int16_t GetLayoutWidth() const { return layoutWidth_; }
  void SetLayoutWidth(int16_t width) { layoutWidth_ = width; }

 private:
  TextFont font_;
  int16_t layoutWidth_ = 0;
};

}  // namespace nuvex
