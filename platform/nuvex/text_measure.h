// How much room a text takes in a font, as the engine lays it out: on one
// line for each line break of the text, or wrapped between words within a
// width, where each line holds as many words as fit and a word wider than
// the width stands alone on its line (and makes the text wider). Glyphs
// come from the DejaVu Sans faces (regular, bold, oblique) through FreeType.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/nuvex/gles_text.h"

namespace nuvex {

struct TextExtent {
  int32_t width = 0;   // the widest line, without trailing spaces
  int32_t height = 0;  // lines × the font's line height

  bool operator==(const TextExtent&) const = default;
};

// An empty text, or a font that cannot be loaded, takes no room.
TextExtent MeasureWrappedText(const TextFont& font, std::u16string_view text, int32_t width);
// Unwrapped: each line as wide as all its characters, spaces at its end too.
TextExtent MeasureText(const TextFont& font, std::u16string_view text);

}  // namespace nuvex
