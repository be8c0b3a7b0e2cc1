// The engine's text element: a node of a movie's scene that draws a text in
// its font, within the width its layout gives it. Wrapped text breaks
// between words within that width. A script makes one in its clip's
// component (nuvex.NewText, text_script.h); it goes with the clip.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/nuvex/asset.h"

struct swig_type_info;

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

class GLESText : public Asset {
 public:
  GLESText() : Asset(u"", nullptr) {}

  const TextFont& GetFont() const { return font_; }
  void SetFont(TextFont font) { font_ = std::move(font); }
  int16_t GetLayoutWidth() const { return layoutWidth_; }
  void SetLayoutWidth(int16_t width) { layoutWidth_ = width; }

  // Filled by the binding modules that declare the class for scripts.
  static inline swig_type_info* s_pvSwigType = nullptr;

 private:
  TextFont font_;
  int16_t layoutWidth_ = 0;
};

}  // namespace nuvex
