// The functions of giflib that the GIF reader and writer call, looked up in
// the library when the first GIF is decoded or encoded: the shell shows its
// home page without one, and a start need not load it.
#pragma once

#include <gif_lib.h>

#include <memory>
#include <string>

namespace imaging {

// The library the GIF reader and writer load.
inline constexpr char kGifLibrary[] = "libgif.so.7";

struct GifFunctions {
  decltype(&DGifOpen) decodeOpen;
  decltype(&DGifCloseFile) decodeClose;
  decltype(&DGifGetRecordType) getRecordType;
  decltype(&DGifGetImageDesc) getImageDesc;
  decltype(&DGifGetExtension) getExtension;
  decltype(&DGifGetExtensionNext) getExtensionNext;
  decltype(&DGifExtensionToGCB) extensionToGcb;
  decltype(&DGifGetLine) getLine;
  decltype(&EGifOpen) encodeOpen;
  decltype(&EGifCloseFile) encodeClose;
  decltype(&EGifSetGifVersion) setGifVersion;
  decltype(&EGifPutScreenDesc) putScreenDesc;
  decltype(&EGifPutImageDesc) putImageDesc;
  decltype(&EGifPutLine) putLine;
  decltype(&GifMakeMapObject) makeMapObject;
  decltype(&GifFreeMapObject) freeMapObject;
};

// Opens the library of that name and finds every function in it. When it
// cannot be opened or lacks one, one debug line names the library and the
// loader's reason, nothing stays loaded and the answer is null.
std::unique_ptr<const GifFunctions> LoadGifFunctions(const std::string& library);

// The process's giflib, loaded by the first GIF decoded or encoded; null
// (with the debug line) while it cannot be loaded, and tried again next time.
const GifFunctions* ProcessGif();

}  // namespace imaging
