// A source of web favourites that scripts read and re-read when it changed.
#pragma once

#include <boost/intrusive_ptr.hpp>
#include <cstdint>

#include "foundation/lists/simple_collection.h"
#include "services/internet/favorites/web_favorite.h"

namespace Velora::Services::WebFavorites {

using WebFavoriteList = Velora::SimpleCollection<WebFavorite>;

class WebFavoriteLoader {
 public:
  virtual ~WebFavoriteLoader() = default;
  // The favourites read now, or none when the source cannot be read.
  virtual boost::intrusive_ptr<WebFavoriteList> Load(bool skipFolders, int32_t maximum) = 0;
  virtual bool IsDataStaleSinceLoad() = 0;
};

}  // namespace Velora::Services::WebFavorites
