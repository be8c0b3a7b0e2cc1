/*
 * Keeps the album's entries in memory and makes thumbnails through the imaging kit, recording the
 * source picture's size. Load takes a process-local lock, then the indexer's named mutex, reads
 * the list through MediaListReader and releases the mutex; ReadList keeps a line only when its
 * file type is wanted and the file exists on the device.
 */
#include "services/media/camera_album/album_module.h"

#include <filesystem>
#include <fstream>

#include "platform/ce/files/paths.h"
#include "platform/ce/kernel/named_mutex.h"
#include "services/media/camera_album/album_log.h"
#include "services/media/camera_album/album_programs.h"
#include "services/media/camera_album/file_type.h"
#include "services/media/camera_album/gif_scan.h"
#include "services/media/camera_album/media_list.h"

namespace Velora::Services::CameraAlbum {
namespace {

// False both when the device path has no host mapping and when the host check reports an error,
// which lands in `error` instead of throwing.
bool DeviceFileExists(std::u16string_view path) {
  const auto host = ce::MapPath(path);
  std::error_code error;
  return host && std::filesystem::exists(*host, error);
}

}  // namespace

AlbumModule::AlbumModule(imaging_kit::ImagingKit& kit, FrameGrabber grab, std::u16string listPath)
    : kit_(kit), thumbnailer_(std::move(grab)), listPath_(std::move(listPath)) {
  // Opens the named mutex if it exists and creates it unowned otherwise; with a null handle, Load
  // reads without waiting.
  mutex_ = CreateMutexW(nullptr, FALSE, kMediaListMutex);
  if (!mutex_) AlbumLog(u"ERROR %d %s %d", 0, u"CZeqAlbumModule", __LINE__);
}

AlbumModule::~AlbumModule() {
  if (mutex_) CloseHandle(mutex_);
}

bool AlbumModule::ListExists() const { return DeviceFileExists(listPath_); }

bool AlbumModule::Load() {
  std::lock_guard lock(loadMutex_);
  if (!ListExists()) return false;
  // Without a handle there is nothing to wait for: the list is read anyway.
  bool owned = false;
  if (mutex_) {
    const DWORD waited = WaitForMutex(mutex_, kMutexWait);
    if (waited == WAIT_TIMEOUT) {
      AlbumLog(u"ERROR %s %s %d", listPath_, u"CZeqAlbumModule", __LINE__);
      return false;
    }
    // An abandoned mutex is still owned and must be released; any other result, such as a failed
    // wait, reads without ownership.
    owned = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  }
  const auto host = ce::MapPath(listPath_);
  std::ifstream in;
  if (host) in.open(*host, std::ios::binary);
  const bool opened = static_cast<bool>(in);
  if (opened) ReadList(in);
  if (owned) ReleaseMutex(mutex_);
  return opened;
}

void AlbumModule::ReadList(std::istream& in) {
  items_.clear();
  // Cleared before reading, so a list holding only videos and GIFs leaves the slideshow off.
  enableSlideshow_ = 0;
  MediaListReader reader(in);
  MediaListLine line;
  // Lines past kMaxItems kept entries are never read; skipped lines do not count toward the limit.
  while (items_.size() < kMaxItems && reader.Next(line)) {
    const int32_t type = GetFileType(line.path);
    if (type == kSkippedType || !DeviceFileExists(line.path)) continue;
    // A video is always playable, a GIF only when it is animated.
    const bool playable = type == kVideo || (type == kGif && IsAnimatedGif(line.path));
    items_.push_back({line.path, line.text, line.value0, line.value1, type, playable});
    if (type == kStillPicture) enableSlideshow_ = 1;
  }
}

void AlbumModule::RemoveItem(size_t index) {
  if (index < items_.size()) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

bool AlbumModule::CreateImageThumbnail(std::u16string_view path, std::vector<uint8_t>& bitmap) {
  return CameraAlbum::CreateImageThumbnail(kit_, path, sourceSize_, bitmap);
}

bool AlbumModule::CreateVideoThumbnail(std::u16string_view path, std::vector<uint8_t>& bitmap) {
  return CameraAlbum::CreateVideoThumbnail(kit_, thumbnailer_, path, sourceSize_, bitmap);
}

}  // namespace Velora::Services::CameraAlbum
