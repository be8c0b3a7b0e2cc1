// PellamPhotos: the upload state of a photo file, as the operator's
// photo-upload library "nbPellamPhotoAPI.DLL" reports it.
#pragma once

#include <cstdint>

#include "foundation/strings/bstring.h"

namespace Velora::Operators::Pellam {

class PellamPhotos {
 public:
  // The status word the library wrote for the file, or -1 when the library
  // is missing or answers that it cannot tell (a status of -1 looks the same).
  static int32_t GetStatus(Velora::string path);
};

}  // namespace Velora::Operators::Pellam
