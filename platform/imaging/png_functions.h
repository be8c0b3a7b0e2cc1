// The functions of libpng's simplified interface that the PNG codec calls,
// looked up in the library when the first PNG is decoded or encoded: the
// shell shows its home page without one, and a start need not load it.
#pragma once

#include <png.h>

#include <memory>
#include <string>

namespace imaging {

// The library the PNG codec loads.
inline constexpr char kPngLibrary[] = "libpng16.so.16";

struct PngFunctions {
  decltype(&png_image_begin_read_from_memory) beginReadFromMemory;
  decltype(&png_image_finish_read) finishRead;
  decltype(&png_image_free) free;
  decltype(&png_image_write_to_memory) writeToMemory;
};

// Opens the library of that name and finds every function in it. When it
// cannot be opened or lacks one, one debug line names the library and the
// loader's reason, nothing stays loaded and the answer is null.
std::unique_ptr<const PngFunctions> LoadPngFunctions(const std::string& library);

// The process's libpng, loaded by the first PNG decoded or encoded; null
// (with the debug line) while it cannot be loaded, and tried again next time.
const PngFunctions* ProcessPng();

}  // namespace imaging
