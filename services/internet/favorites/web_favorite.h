// One web favourite: a bookmark of the browser's bookmark file.
#pragma once

#include <cstdint>

#include "foundation/strings/bstring.h"
#include "platform/ce/types.h"

namespace Velora::Services::WebFavorites {

struct WebFavorite {
  int32_t Id = 0;
  Velora::string Name;
  // The file's creation times are not kept: always 0.
  FILETIME Created = 0;
  Velora::string Url;
};

}  // namespace Velora::Services::WebFavorites
