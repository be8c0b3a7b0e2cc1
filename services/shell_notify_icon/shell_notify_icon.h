// The tray icons of other programs for the home page's scripts: the records
// the tray keeps in shared memory, refreshed whenever the tray touches its
// key, each valid icon turned into an engine image; a tap on an icon posts
// its owner's callback message.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "foundation/events/event.h"
#include "platform/ce/kernel/handles.h"
#include "platform/ce/registry/registry_notify.h"
#include "platform/ce/windows/windows.h"
#include "platform/nuvex/image.h"

namespace Velora::Services::ShellNotifyIcon {

class CShellNotifyIcon {
 public:
  // How long a refresh waits for the tray's lock before it gives up.
  static constexpr int kLockWaitMs = 200;

  CShellNotifyIcon();
  ~CShellNotifyIcon();
  CShellNotifyIcon(const CShellNotifyIcon&) = delete;
  CShellNotifyIcon& operator=(const CShellNotifyIcon&) = delete;

  // Maps the regions, watches the tray's key and asks for a first refresh.
  // Once only: a later call does nothing.
  void InitializeShareMemory();
  // Entry `index` (0 to 3) with a reference of its own; null otherwise.
  std::shared_ptr<nuvex::Image> GetIconImage(uint32_t index) const;
  // Taps icon `index`: its callback message, with its id and a left button
  // down, to its window when that is a window of the device.
  void SendEvent(int32_t index) const;

  // Fired on the UI thread after every refresh that read the records.
  zentrix::event<void()> OnUpdate;

 private:
  struct Entry {
    std::shared_ptr<nuvex::Image> image;
    HWND window = nullptr;
    UINT message = 0;
    UINT id = 0;
  };

  static void NotifyCallbackProcedure(HREGNOTIFY notification, void* self, const BYTE* data, DWORD size);
  void Refresh();
  // False when the records could not be read.
  bool GetAPIHookInfo();
  // Unmaps and closes what InitializeShareMemory made.
  void ReleaseRegions();

  const int32_t ownerId_;
  const int iconWidth_;
  const int iconHeight_;
  bool initialised_ = false;
  HANDLE dataMapping_ = nullptr;
  HANDLE lockMapping_ = nullptr;
  void* dataView_ = nullptr;
  void* lockView_ = nullptr;
  HREGNOTIFY notification_ = nullptr;
  std::array<Entry, 4> entries_;
};

}  // namespace Velora::Services::ShellNotifyIcon
