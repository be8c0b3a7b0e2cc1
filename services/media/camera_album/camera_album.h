// The camera album the scripts see: the media list the indexer writes, its
// entries' thumbnails as engine images, and OnDBUpdate when a companion
// program signals a change through the registry. All on the UI thread but
// the registry callback, which only posts to the dispatcher.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/events/event.h"
#include "foundation/strings/bstring.h"
#include "platform/ce/registry/registry_notify.h"
#include "platform/nuvex/image.h"
#include "services/media/camera_album/album_module.h"
#include "services/media/camera_album/album_programs.h"

namespace Velora::Services::CameraAlbum {

class ZeqCameraAlbum {
 public:
  // The album's one source of pseudo-random numbers.
  using RandomSource = std::function<uint32_t()>;

  // Mode 0 watches the album program's "tickcount"; 1 also starts the album
  // program; 2 starts the media indexer and watches "as_update".
  enum Mode : int32_t { kWatchAlbum = 0, kStartAlbum = 1, kStartIndexer = 2 };

  ZeqCameraAlbum();
  ZeqCameraAlbum(imaging_kit::ImagingKit& kit, FrameGrabber grab, RandomSource random,
                 std::u16string listPath = kMediaListPath);
  ~ZeqCameraAlbum();
  ZeqCameraAlbum(const ZeqCameraAlbum&) = delete;
  ZeqCameraAlbum& operator=(const ZeqCameraAlbum&) = delete;

  bool Init(int32_t mode);
  void DeInit();

  int32_t GetImageCount();
  Velora::string GetImageFilePath(int32_t index);
  int32_t GetImageFileType(int32_t index);
  bool IsItemPlayable(int32_t index);
  int32_t GetItemPropertyAsInt(int32_t property, int32_t index);
  Velora::string GetItemPropertyAsString(int32_t property, int32_t index);
  int32_t GetEnableSlideshow();
  bool IsDBExists();

  // Each fills and returns the album's one image, which the next call
  // overwrites.
  nuvex::Image& GetThumbnailImage(int32_t index);
  nuvex::Image& LoadImageFromFile(Velora::string path);
  nuvex::Image& GetVideoThumbnail(Velora::string path);
  int32_t GetActualWidth() { return actualWidth_; }
  int32_t GetActualHeight() { return actualHeight_; }

  void StartTickCount();
  int32_t TickCountDelta();
  int32_t GetTickCount();
  int32_t GetRandom(int32_t low, int32_t high);
  void CreateProcess(Velora::string path, Velora::string arguments);
  int32_t EnableScaladoCodec() { return 1; }

  // The UI-thread side of a registry change.
  void MainThreadDBUpdate(int32_t n);

  zentrix::event<void(int)> OnDBUpdate;

 private:
  static void RegistryChanged(HREGNOTIFY notification, void* album, const BYTE* data, DWORD size);
  void OnRegistryChange();
  void Watch(const char16_t* valueName);
  void CloseWatches();
  const AlbumItem* ItemAt(int32_t index, int line);
  bool LoadBitmap(const std::vector<uint8_t>& bitmap);

  AlbumModule album_;
  RandomSource random_;
  std::u16string listPath_;
  Velora::string path_;
  std::vector<HREGNOTIFY> watches_;
  nuvex::Image image_;
  DWORD tickStart_ = 0;
  int32_t actualWidth_ = 0;
  int32_t actualHeight_ = 0;
  int32_t mode_ = -1;
  // Read by the registry callback's thread.
  std::atomic<bool> deinitialised_{false};
  // Every post carries it; the destructor cancels them.
  int32_t ownerId_ = 0;
};

}  // namespace Velora::Services::CameraAlbum
