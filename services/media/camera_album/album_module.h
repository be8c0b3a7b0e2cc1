// The media list in memory and the thumbnail makers: the list is read under
// the named mutex the media indexer holds while it rewrites the file.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ce/kernel/handles.h"
#include "platform/imaging_kit/imaging_kit.h"
#include "services/media/camera_album/album_item.h"
#include "services/media/camera_album/image_thumbnail.h"
#include "services/media/camera_album/video_thumbnail.h"

namespace Velora::Services::CameraAlbum {

class AlbumModule {
 public:
  static constexpr size_t kMaxItems = 99;
  // Longest wait for the indexer to finish a rewrite.
  static constexpr DWORD kMutexWait = 5000;

  AlbumModule(imaging_kit::ImagingKit& kit, FrameGrabber grab, std::u16string listPath);
  ~AlbumModule();
  AlbumModule(const AlbumModule&) = delete;
  AlbumModule& operator=(const AlbumModule&) = delete;

  // Re-reads the list. False, keeping the entries, when the list is missing,
  // the indexer holds it beyond kMutexWait or it cannot be opened.
  bool Load();
  bool ListExists() const;

  const std::vector<AlbumItem>& items() const { return items_; }
  void RemoveItem(size_t index);
  // 1 when the last read found a still picture (and before any read).
  int32_t enableSlideshow() const { return enableSlideshow_; }

  bool CreateImageThumbnail(std::u16string_view path, std::vector<uint8_t>& bitmap);
  bool CreateVideoThumbnail(std::u16string_view path, std::vector<uint8_t>& bitmap);
  // The picture behind the last thumbnail.
  SourceSize sourceSize() const { return sourceSize_; }

 private:
  void ReadList(std::istream& in);

  imaging_kit::ImagingKit& kit_;
  VideoThumbnailer thumbnailer_;
  std::u16string listPath_;
  HANDLE mutex_ = nullptr;
  std::mutex loadMutex_;  // serialises Load
  std::vector<AlbumItem> items_;
  int32_t enableSlideshow_ = 1;
  SourceSize sourceSize_;
};

}  // namespace Velora::Services::CameraAlbum
