/*
 * Loads libpng at run time into a table of the four simplified-interface functions the PNG codec
 * calls, held for the process by ProcessPng; a library lacking any of them yields null.
 */
#include "platform/imaging/png_functions.h"

#include "platform/ce/run_time_library.h"

namespace imaging {

std::unique_ptr<const PngFunctions> LoadPngFunctions(const std::string& library) {
  ce::RunTimeLibrary opened(u"Imaging", library);
  auto f = std::make_unique<PngFunctions>();
  opened.Find("png_image_begin_read_from_memory", f->beginReadFromMemory);
  opened.Find("png_image_finish_read", f->finishRead);
  opened.Find("png_image_free", f->free);
  opened.Find("png_image_write_to_memory", f->writeToMemory);
  if (!opened.Keep()) return nullptr;
  return f;
}

const PngFunctions* ProcessPng() { return ce::LoadOnce<PngFunctions, &LoadPngFunctions, kPngLibrary>(); }

}  // namespace imaging
