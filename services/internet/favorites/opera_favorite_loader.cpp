/*
 * Reads the browser's bookmark file into a favourite list. The device path is mapped to a host
 * path and its write time is recorded. The whole file is then read, parsed by ReadHotlist, and its
 * entries are copied into a new list kept as the result. IsDataStaleSinceLoad compares later write
 * times with the recorded one.
 */
#include "services/internet/favorites/opera_favorite_loader.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/ce/files/paths.h"
#include "services/internet/favorites/hotlist_reader.h"

namespace Velora::Services::WebFavorites {
namespace {

std::optional<std::filesystem::file_time_type> LastWriteTime(const std::optional<std::filesystem::path>& path) {
  if (!path) return std::nullopt;
  std::error_code error;
  const std::filesystem::file_time_type time = std::filesystem::last_write_time(*path, error);
  if (error || !std::filesystem::is_regular_file(*path, error)) return std::nullopt;
  return time;
}

}  // namespace

OperaFavoriteLoader::OperaFavoriteLoader(const Velora::string& path) : m_path(path) {}

boost::intrusive_ptr<WebFavoriteList> OperaFavoriteLoader::Load(bool skipFolders, int32_t maximum) {
  // Cleared first, so a failed load keeps no earlier list.
  m_result.reset();
  const std::optional<std::filesystem::path> path = ce::MapPath(m_path.view());
  const std::optional<std::filesystem::file_time_type> time = LastWriteTime(path);
  if (!time) return nullptr;
  m_lastWriteTime = time;
  std::ifstream file(*path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A file that failed to open is neither good nor at end.
  if (!file.good() && !file.eof()) return nullptr;
  std::optional<std::vector<WebFavorite>> favorites = ReadHotlist(text, skipFolders, maximum);
  if (!favorites) return nullptr;
  m_result = new WebFavoriteList();
  for (const WebFavorite& favorite : *favorites) m_result->AddItem(favorite);
  return m_result;
}

bool OperaFavoriteLoader::IsDataStaleSinceLoad() {
  const std::optional<std::filesystem::file_time_type> time = LastWriteTime(ce::MapPath(m_path.view()));
  if (!time) return false;
  // Equal times count as unchanged; with no recorded time, any existing file counts as stale.
  return !m_lastWriteTime || *time > *m_lastWriteTime;
}

}  // namespace Velora::Services::WebFavorites
