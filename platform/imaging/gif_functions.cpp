/*
 * Binds giflib's decoder and encoder entry points by name from a shared library at run time.
 * LoadGifFunctions looks all sixteen symbols up into a GifFunctions table, and only Keep's success
 * turns that table into a result; ProcessGif loads it through LoadOnce with kGifLibrary and hands
 * the same table to both the GIF reader and the writer.
 */
#include "platform/imaging/gif_functions.h"

#include "platform/ce/run_time_library.h"

namespace imaging {

std::unique_ptr<const GifFunctions> LoadGifFunctions(const std::string& library) {
  ce::RunTimeLibrary opened(u"Imaging", library);
  auto f = std::make_unique<GifFunctions>();
  // The Find calls are not checked one by one; Keep's answer alone decides.
  opened.Find("DGifOpen", f->decodeOpen);
  opened.Find("DGifCloseFile", f->decodeClose);
  opened.Find("DGifGetRecordType", f->getRecordType);
  opened.Find("DGifGetImageDesc", f->getImageDesc);
  opened.Find("DGifGetExtension", f->getExtension);
  opened.Find("DGifGetExtensionNext", f->getExtensionNext);
  opened.Find("DGifExtensionToGCB", f->extensionToGcb);
  opened.Find("DGifGetLine", f->getLine);
  opened.Find("EGifOpen", f->encodeOpen);
  opened.Find("EGifCloseFile", f->encodeClose);
  opened.Find("EGifSetGifVersion", f->setGifVersion);
  opened.Find("EGifPutScreenDesc", f->putScreenDesc);
  opened.Find("EGifPutImageDesc", f->putImageDesc);
  opened.Find("EGifPutLine", f->putLine);
  opened.Find("GifMakeMapObject", f->makeMapObject);
  opened.Find("GifFreeMapObject", f->freeMapObject);
  if (!opened.Keep()) return nullptr;
  return f;
}

const GifFunctions* ProcessGif() { return ce::LoadOnce<GifFunctions, &LoadGifFunctions, kGifLibrary>(); }

}  // namespace imaging
