// The browser's bookmark file ("Opera Hotlist version 2.0", UTF-8, options
// "encoding=utf8" and "version=3") read into favourites: a header and an
// options line that must match, then "#URL" entries (ID, NAME, CREATED
// optional, URL, in this order), "#FOLDER" entries and "-" folder ends. The
// first line the reader does not expect ends the reading and keeps what
// was read.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "services/internet/favorites/web_favorite.h"

namespace Velora::Services::WebFavorites {

// None when the header or the options do not match. With `skipFolders` the
// bookmarks inside folders are left out, otherwise they are read as if they
// stood outside. Reading stops once `maximum` bookmarks are read, compared
// as unsigned numbers (-1 is no limit; at least one is read).
std::optional<std::vector<WebFavorite>> ReadHotlist(std::string_view text, bool skipFolders, int32_t maximum);

}  // namespace Velora::Services::WebFavorites
