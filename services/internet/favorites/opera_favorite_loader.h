// The favourites of the browser's bookmark file at a device path. The file
// is read whole at each Load; its last write time then tells whether it has
// been written since.
#pragma once

#include <filesystem>
#include <optional>

#include "foundation/strings/bstring.h"
#include "services/internet/favorites/web_favorite_loader.h"

namespace Velora::Services::WebFavorites {

class OperaFavoriteLoader : public WebFavoriteLoader {
 public:
  // Reads nothing yet.
  explicit OperaFavoriteLoader(const Velora::string& path);

  // Replaces the previous result; none when the file cannot be read or its
  // header or options do not match.
  boost::intrusive_ptr<WebFavoriteList> Load(bool skipFolders, int32_t maximum) override;
  // True when the file has been written since the last Load, or, before
  // any Load, when the file exists; false when it cannot be found.
  bool IsDataStaleSinceLoad() override;

 private:
  boost::intrusive_ptr<WebFavoriteList> m_result;
  Velora::string m_path;
  std::optional<std::filesystem::file_time_type> m_lastWriteTime;
};

}  // namespace Velora::Services::WebFavorites
