/*
 * Backs the scripts' camera album object: it holds the media list through AlbumModule, starts or
 * watches a companion program according to Init's mode, and reloads the list when that program
 * changes a value under its registry key. Notifications are posted to the dispatcher under this
 * object's owner id, and DeInit and the destructor close the watches and cancel what was posted.
 * Item queries go through ItemAt, which logs and returns null for an index outside the list. Each
 * image method replaces the single image_ it returns by reference.
 */
#include "services/media/camera_album/camera_album.h"

#include <memory>
#include <random>

#include <boost/bind/bind.hpp>

#include "foundation/base/made_until_exit.h"
#include "foundation/dispatch/dispatcher.h"
#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/kernel/command_line.h"
#include "platform/ce/kernel/process.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/velora_assert.h"
#include "platform/ce/windows/windows.h"
#include "platform/imaging_kit/device_imaging_kit.h"
#include "services/media/camera_album/album_log.h"
#include "services/media/camera_album/album_programs.h"
#include "services/media/camera_album/kit_allocation.h"

namespace Velora::Services::CameraAlbum {
namespace {

constexpr const char16_t* kSource = u"ZeqCameraAlbum";
constexpr int32_t kVideoActualWidth = 320;
constexpr int32_t kVideoActualHeight = 240;

// The imaging kit of the process's albums; the UI thread's alone. The
// albums live in the scripts of movies, which end before the exit handlers
// run; the kit then goes with the handler its first album registered.
imaging_kit::ImagingKit& ProcessKit() {
  VELORA_ASSERT(OnUiThread());
  return Velora::MadeUntilExit<imaging_kit::DeviceImagingKit>::Get("camera album imaging kit", [] {
    return std::make_unique<imaging_kit::DeviceImagingKit>(ProgramAllocationHooks());
  });
}

// The engine sits behind a shared pointer, so every copy of the returned function draws from one
// sequence, seeded once from the random device.
ZeqCameraAlbum::RandomSource ProcessRandom() {
  return
      [engine = std::make_shared<std::mt19937>(std::random_device{}())] { return static_cast<uint32_t>((*engine)()); };
}

Velora::string ToString(std::u16string_view text) {
  return Velora::string(text.data(), static_cast<int32_t>(text.size()));
}

int32_t NewOwnerId() {
  Dispatcher* dispatcher = Dispatcher::TryInstance();
  return dispatcher ? dispatcher->NewOwnerId() : 0;
}

}  // namespace

ZeqCameraAlbum::ZeqCameraAlbum() : ZeqCameraAlbum(ProcessKit(), &video_thumbnail::GrabThumbnail, ProcessRandom()) {}

ZeqCameraAlbum::ZeqCameraAlbum(imaging_kit::ImagingKit& kit, FrameGrabber grab, RandomSource random,
                               std::u16string listPath)
    : album_(kit, std::move(grab), listPath),
      random_(std::move(random)),
      listPath_(std::move(listPath)),
      ownerId_(NewOwnerId()) {
  AlbumLog(u"Velora::Services::CameraAlbum::ZeqCameraAlbum::ZeqCameraAlbum");
}

ZeqCameraAlbum::~ZeqCameraAlbum() {
  AlbumLog(u"Velora::Services::CameraAlbum::ZeqCameraAlbum::~ZeqCameraAlbum");
  // Only indexer mode tells a companion to close, by posting kCloseIndexerMessage to a window of
  // the indexer's class.
  if (mode_ == kStartIndexer) {
    if (const HWND indexer = FindWindowW(MediaIndexerProgram().windowClass.c_str(), nullptr)) {
      AlbumLog(u"closing the media indexer");
      PostMessageW(indexer, kCloseIndexerMessage, 0, 0);
    }
  }
  // Closing waits for callbacks in flight; after that nothing new is posted
  // and what was posted is dropped unrun.
  CloseWatches();
  if (Dispatcher* dispatcher = Dispatcher::TryInstance()) dispatcher->Cancel(ownerId_);
}

bool ZeqCameraAlbum::Init(int32_t mode) {
  AlbumLog(u"Velora::Services::CameraAlbum::ZeqCameraAlbum::Init");
  mode_ = mode;
  // The list is read before the mode is checked, so even an unknown mode that returns false has
  // loaded it.
  album_.Load();
  switch (mode) {
    case kWatchAlbum: Watch(u"tickcount"); return true;
    case kStartAlbum: {
      const CompanionProgram album = AlbumProgram();
      if (!FindWindowW(album.windowClass.c_str(), nullptr)) {
        AlbumLog(u"Velora::Services::CameraAlbum::ZeqCameraAlbum::LaunchEngine");
        // Started only when no window of its class exists, so a running album program is not
        // started twice.
        CreateProcessW(album.path.c_str(), u"-mode:gizmo -show:mini", 0);
      }
      Watch(u"tickcount");
      return true;
    }
    case kStartIndexer: {
      const CompanionProgram indexer = MediaIndexerProgram();
      if (!FindWindowW(indexer.windowClass.c_str(), nullptr)) {
        AlbumLog(u"Velora::Services::CameraAlbum::ZeqCameraAlbum::LaunchEngine");
        CreateProcessW(indexer.path.c_str(), nullptr, 0);
      }
      // Indexer mode watches "as_update" while the other modes watch "tickcount", all under the
      // album program's key.
      Watch(u"as_update");
      return true;
    }
    default: return false;
  }
}

void ZeqCameraAlbum::DeInit() {
  // The flag is set before the watches close, so a notification already being delivered, or an
  // update already posted, returns without reloading.
  deinitialised_ = true;
  CloseWatches();
}

void ZeqCameraAlbum::Watch(const char16_t* valueName) {
  HREGNOTIFY watch = nullptr;
  const std::u16string key = AlbumProgramKey();
  // A failed registration, or one that yields no handle, is dropped without a log and leaves the
  // value unwatched.
  if (SUCCEEDED(RegistryNotifyCallback(
          HKEY_LOCAL_MACHINE, key.c_str(), valueName, &ZeqCameraAlbum::RegistryChanged, this, nullptr, &watch)) &&
      watch) {
    watches_.push_back(watch);
  }
}

void ZeqCameraAlbum::CloseWatches() {
  for (HREGNOTIFY watch : watches_) RegistryCloseNotification(watch);
  watches_.clear();
}

// `album` is the this pointer given at registration; the changed value's data is ignored.
void ZeqCameraAlbum::RegistryChanged(HREGNOTIFY, void* album, const BYTE*, DWORD) {
  static_cast<ZeqCameraAlbum*>(album)->OnRegistryChange();
}

void ZeqCameraAlbum::OnRegistryChange() {
  if (deinitialised_) return;
  // Posted under ownerId_ so the destructor's Cancel can drop it before the bound this pointer
  // outlives the object.
  Dispatcher::Post(ownerId_, boost::bind(&ZeqCameraAlbum::MainThreadDBUpdate, this, 1));
}

void ZeqCameraAlbum::MainThreadDBUpdate(int32_t n) {
  AlbumLog(u"Velora::Services::CameraAlbum::ZeqCameraAlbum::MainThreadDBUpdate");
  // Checked again because DeInit may run between the post and this call.
  if (deinitialised_) return;
  album_.Load();
  OnDBUpdate(n);
}

// `line` is the caller's source line and is used only in the error log.
const AlbumItem* ZeqCameraAlbum::ItemAt(int32_t index, int line) {
  if (index < 0 || static_cast<size_t>(index) >= album_.items().size()) {
    AlbumLog(u"ERROR %d %s %d", index, kSource, line);
    return nullptr;
  }
  return &album_.items()[static_cast<size_t>(index)];
}

int32_t ZeqCameraAlbum::GetImageCount() { return static_cast<int32_t>(album_.items().size()); }

Velora::string ZeqCameraAlbum::GetImageFilePath(int32_t index) {
  const AlbumItem* item = ItemAt(index, __LINE__);
  path_ = item ? ToString(item->path) : Velora::string();
  return path_;
}

int32_t ZeqCameraAlbum::GetImageFileType(int32_t index) {
  const AlbumItem* item = ItemAt(index, __LINE__);
  return item ? item->type : -1;
}

bool ZeqCameraAlbum::IsItemPlayable(int32_t index) {
  const AlbumItem* item = ItemAt(index, __LINE__);
  return item && item->playable;
}

int32_t ZeqCameraAlbum::GetItemPropertyAsInt(int32_t property, int32_t index) {
  const AlbumItem* item = ItemAt(index, __LINE__);
  if (!item) return 0;
  // Properties 0 and 1 are the entry's two numbers; any other property, or a bad index, gives 0.
  return property == 0 ? item->value0 : property == 1 ? item->value1 : 0;
}

Velora::string ZeqCameraAlbum::GetItemPropertyAsString(int32_t property, int32_t index) {
  const AlbumItem* item = ItemAt(index, __LINE__);
  // Only property 2 has text; any other property gives an empty string.
  return item && property == 2 ? ToString(item->text) : Velora::string();
}

int32_t ZeqCameraAlbum::GetEnableSlideshow() { return album_.enableSlideshow(); }

bool ZeqCameraAlbum::IsDBExists() { return album_.ListExists(); }

bool ZeqCameraAlbum::LoadBitmap(const std::vector<uint8_t>& bitmap) {
  return image_.LoadMemory(bitmap.data(), bitmap.size());
}

nuvex::Image& ZeqCameraAlbum::GetThumbnailImage(int32_t index) {
  AlbumLog(u"%s(%d)", u"Velora::Services::CameraAlbum::ZeqCameraAlbum::GetThumbnailImage", index);
  // Reset first, so every failure, including an index past the end, returns an empty image.
  image_ = nuvex::Image();
  // An entry without a thumbnail is dropped and the same index tried again:
  // it now names the next entry.
  while (const AlbumItem* item = ItemAt(index, __LINE__)) {
    std::vector<uint8_t> bitmap;
    if (item->type == kVideo) {
      if (album_.CreateVideoThumbnail(item->path, bitmap) && LoadBitmap(bitmap)) {
        // A video's actual size is reported as a fixed 320 by 240, not the recorded source size.
        actualWidth_ = kVideoActualWidth;
        actualHeight_ = kVideoActualHeight;
      }
    } else if (album_.CreateImageThumbnail(item->path, bitmap) && LoadBitmap(bitmap)) {
      actualWidth_ = album_.sourceSize().width;
      actualHeight_ = album_.sourceSize().height;
    }
    // When every attempt fails, actualWidth_ and actualHeight_ keep their old values.
    if (image_.GetWidth() > 0 && image_.GetHeight() > 0) return image_;
    AlbumLog(u"ERROR %s %s %d", item->path, kSource, __LINE__);
    // This changes the list the scripts see: later indices shift down by one and the count drops.
    album_.RemoveItem(static_cast<size_t>(index));
  }
  return image_;
}

nuvex::Image& ZeqCameraAlbum::LoadImageFromFile(Velora::string path) {
  image_ = nuvex::Image();
  std::vector<uint8_t> bitmap;
  // Works on any path, not only on list entries, and never changes the list.
  if (album_.CreateImageThumbnail(path.view(), bitmap) && LoadBitmap(bitmap)) {
    actualWidth_ = album_.sourceSize().width;
    actualHeight_ = album_.sourceSize().height;
  }
  return image_;
}

nuvex::Image& ZeqCameraAlbum::GetVideoThumbnail(Velora::string path) {
  image_ = nuvex::Image();
  std::vector<uint8_t> bitmap;
  // Unlike the other image methods, the actual size is left as it was.
  if (album_.CreateVideoThumbnail(path.view(), bitmap)) LoadBitmap(bitmap);
  return image_;
}

void ZeqCameraAlbum::StartTickCount() { tickStart_ = ::GetTickCount(); }

// Unsigned subtraction copes with the counter's wrap: a start of 0xFFFFFF00 and a current count of
// 0x100 give 0x200, 512 ms.
int32_t ZeqCameraAlbum::TickCountDelta() { return static_cast<int32_t>(::GetTickCount() - tickStart_); }

int32_t ZeqCameraAlbum::GetTickCount() { return static_cast<int32_t>(::GetTickCount()); }

int32_t ZeqCameraAlbum::GetRandom(int32_t low, int32_t high) {
  // high − low + 1 in 32 bits: 0 (high = low − 1) would divide by zero.
  const uint32_t range = static_cast<uint32_t>(high) - static_cast<uint32_t>(low) + 1u;
  if (range == 0) {
    AlbumLog(u"ERROR %d %s %d", high, kSource, __LINE__);
    return low;
  }
  // For low 1 and high 6 the range is 6 and the result is 1 + r mod 6, from 1 to 6; low INT_MIN
  // with high INT_MAX wraps the range to 0 and returns low.
  return static_cast<int32_t>(static_cast<uint32_t>(low) + random_() % range);
}

void ZeqCameraAlbum::CreateProcess(Velora::string path, Velora::string arguments) {
  AlbumLog(
      u"%s(%s,%s)", u"Velora::Services::CameraAlbum::ZeqCameraAlbum::CreateProcess", path.c_str(), arguments.c_str());
  // The argument string is split into words by command-line rules and passed as separate arguments
  // to a process started with a new console.
  const std::vector<std::u16string> words = ce::SplitCommandLine(arguments.view());
  StartProgramWithArguments(path.c_str(), words, CREATE_NEW_CONSOLE);
}

}  // namespace Velora::Services::CameraAlbum
