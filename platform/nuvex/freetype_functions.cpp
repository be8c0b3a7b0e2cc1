/*
 * Looks up FreeType's text-measuring functions in a run-time library and keeps them for the
 * process.
 */
#include "platform/nuvex/freetype_functions.h"

#include "platform/ce/run_time_library.h"

namespace nuvex {

std::unique_ptr<const FreeTypeFunctions> LoadFreeTypeFunctions(const std::string& library) {
  ce::RunTimeLibrary opened(u"Text", library);
  auto f = std::make_unique<FreeTypeFunctions>();
  opened.Find("FT_Init_FreeType", f->initFreeType);
  opened.Find("FT_Done_FreeType", f->doneFreeType);
  opened.Find("FT_New_Face", f->newFace);
  opened.Find("FT_Done_Face", f->doneFace);
  opened.Find("FT_Set_Pixel_Sizes", f->setPixelSizes);
  opened.Find("FT_Load_Char", f->loadChar);
  // Keep judges all six lookups together; a false answer drops the partly filled table.
  if (!opened.Keep()) return nullptr;
  return f;
}

const FreeTypeFunctions* ProcessFreeType() {
  return ce::LoadOnce<FreeTypeFunctions, &LoadFreeTypeFunctions, kFreeTypeLibrary>();
}

}  // namespace nuvex
