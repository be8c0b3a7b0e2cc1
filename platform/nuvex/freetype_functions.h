// The functions of FreeType that text measuring calls, looked up in the
// library when the first text is measured: a start whose pages measure no
// text never loads it, nor the libraries it brings.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>

namespace nuvex {

inline constexpr char kFreeTypeLibrary[] = "libfreetype.so.6";

struct FreeTypeFunctions {
  decltype(&FT_Init_FreeType) initFreeType;
  decltype(&FT_Done_FreeType) doneFreeType;
  decltype(&FT_New_Face) newFace;
  decltype(&FT_Done_Face) doneFace;
  decltype(&FT_Set_Pixel_Sizes) setPixelSizes;
  decltype(&FT_Load_Char) loadChar;
};

// Opens the library of that name and finds every function. When it cannot be
// opened or lacks one, one debug line names it and the loader's reason,
// nothing stays loaded and the answer is null.
std::unique_ptr<const FreeTypeFunctions> LoadFreeTypeFunctions(const std::string& library);

// The process's, loaded by the first measurement; null (with the debug line)
// while it cannot be loaded, and tried again by the next.
const FreeTypeFunctions* ProcessFreeType();

}  // namespace nuvex
