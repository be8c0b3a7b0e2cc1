#include "platform/nuvex/text_measure.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/nuvex/freetype_functions.h"

namespace nuvex {
namespace {

constexpr char kFontFolder[] = "/usr/share/fonts/truetype/dejavu/";

const char* FaceFile(const TextFont& font) {
  if (font.bold && font.italic) return "DejaVuSans-BoldOblique.ttf";
  if (font.bold) return "DejaVuSans-Bold.ttf";
  if (font.italic) return "DejaVuSans-Oblique.ttf";
  return "DejaVuSans.ttf";
}

// One FreeType library and face per measurement: a face is not shared
// between threads, and measuring is rare (a page's layout). Without FreeType
// there is no face, as without the font's file.
class Face {
 public:
  Face(const TextFont& font) {
    if (font.size <= 0) return;
    freeType_ = ProcessFreeType();
    if (freeType_ == nullptr || freeType_->initFreeType(&library_) != 0) return;
    const std::string path = std::string(kFontFolder) + FaceFile(font);
    if (freeType_->newFace(library_, path.c_str(), 0, &face_) != 0) {
      face_ = nullptr;
      return;
    }
    if (freeType_->setPixelSizes(face_, 0, static_cast<FT_UInt>(font.size)) != 0) {
      freeType_->doneFace(face_);
      face_ = nullptr;
    }
  }
  ~Face() {
    if (face_ != nullptr) freeType_->doneFace(face_);
    if (library_ != nullptr) freeType_->doneFreeType(library_);
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  bool Loaded() const { return face_ != nullptr; }
  int32_t LineHeight() const { return static_cast<int32_t>((face_->size->metrics.height + 63) >> 6); }

  int32_t Advance(char32_t codePoint) const {
    if (freeType_->loadChar(face_, codePoint, FT_LOAD_DEFAULT) != 0) return 0;
    return static_cast<int32_t>((face_->glyph->advance.x + 32) >> 6);
  }

 private:
  const FreeTypeFunctions* freeType_ = nullptr;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// The code points of the text; a lone surrogate stands for itself.
std::u32string CodePoints(std::u16string_view text) {
  std::u32string points;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      points.push_back(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      points.push_back(unit);
    }
  }
  return points;
}

}  // namespace

TextExtent MeasureWrappedText(const TextFont& font, std::u16string_view text, int32_t width) {
  if (text.empty()) return {};
  const Face face(font);
  if (!face.Loaded()) return {};
  int32_t widest = 0;
  int32_t lines = 0;
  // Each paragraph (between line breaks) wraps on its own.
  const std::u32string points = CodePoints(text);
  size_t start = 0;
  while (start <= points.size()) {
    size_t end = points.find(U'\n', start);
    if (end == std::u32string::npos) end = points.size();
    int32_t line = 0;     // the line's width up to its last word
    int32_t pending = 0;  // spaces after that word
    bool lineHasWord = false;
    ++lines;
    size_t at = start;
    while (at < end) {
      if (points[at] == U' ' || points[at] == U'\t' || points[at] == U'\r') {
        pending += face.Advance(points[at] == U'\r' ? U' ' : points[at]);
        ++at;
        continue;
      }
      int32_t word = 0;
      size_t wordEnd = at;
      while (wordEnd < end && points[wordEnd] != U' ' && points[wordEnd] != U'\t' && points[wordEnd] != U'\r') {
        word += face.Advance(points[wordEnd]);
        ++wordEnd;
      }
      if (lineHasWord && line + pending + word > width) {
        widest = std::max(widest, line);
        ++lines;
        line = word;
      } else {
        line += pending + word;
      }
      lineHasWord = true;
      pending = 0;
      at = wordEnd;
    }
    widest = std::max(widest, line);
    start = end + 1;
  }
  return TextExtent{widest, lines * face.LineHeight()};
}

TextExtent MeasureText(const TextFont& font, std::u16string_view text) {
  if (text.empty()) return {};
  const Face face(font);
  if (!face.Loaded()) return {};
  int32_t widest = 0;
  int32_t line = 0;
  int32_t lines = 1;
  for (const char32_t point : CodePoints(text)) {
    if (point == U'\n') {
      widest = std::max(widest, line);
      line = 0;
      ++lines;
    } else {
      // A carriage return takes a space's room, as where the text wraps.
      line += face.Advance(point == U'\r' ? U' ' : point);
    }
  }
  return TextExtent{std::max(widest, line), lines * face.LineHeight()};
}

}  // namespace nuvex
