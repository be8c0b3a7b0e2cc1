/*
 * Keeps the display driver's state and the handed-out device contexts in process globals under one
 * mutex, while the rotation is read from and written to the registry on each call. Every access to
 * the driver state goes through DriverLocked, which starts it afresh whenever the device root
 * generation changes, so escapes and stage mode follow the root in force. Contexts are
 * counter-made handles held in a set, and ExtEscape serves only those in it.
 */
#include "platform/ce/windows/display.h"

#include <cstdint>
#include <set>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/registry/registry.h"

namespace {

constexpr char16_t kDisplayKey[] = u"Software\\Velora\\Device\\Display";
constexpr char16_t kOrientationValue[] = u"Orientation";
// DMDO_90 | DMDO_180 | DMDO_270 is 7.
constexpr DWORD kOtherRotations = DMDO_90 | DMDO_180 | DMDO_270;

// The driver's state on the device root in force.
struct Driver {
  uint64_t generation = 0;
  bool stageInitMode = false;
  std::vector<int> escapes;
};

// The display driver: its state and the device contexts handed out.
ce::Mutex g_mutex;
Driver g_driver GUARDED_BY(g_mutex);
std::set<HDC> g_contexts GUARDED_BY(g_mutex);
uintptr_t g_nextContext GUARDED_BY(g_mutex) = 0x20000;

Driver& DriverLocked() REQUIRES(g_mutex) {
  g_mutex.AssertHeld();
  // Checked on every access, so the first one after a root change sees no escapes and the mode
  // off.
  if (g_driver.generation != ce::DeviceRootGeneration()) g_driver = Driver{ce::DeviceRootGeneration(), false, {}};
  return g_driver;
}

bool IsRotation(DWORD value) { return value == DMDO_0 || value == DMDO_90 || value == DMDO_180 || value == DMDO_270; }

// A stored value that is no rotation reads as the upright screen.
DWORD CurrentRotation() {
  DWORD value = DMDO_0;
  // A failed read, as for an absent value, or a stored 3 reads as DMDO_0.
  if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kDisplayKey, kOrientationValue, &value)) || !IsRotation(value)) {
    return DMDO_0;
  }
  return value;
}

}  // namespace

LONG ChangeDisplaySettingsEx(LPCWSTR deviceName, DEVMODEW* mode, HWND, DWORD flags, void*) {
  // Checked before CDS_TEST, so a malformed test query is also DISP_CHANGE_BADPARAM.
  if (deviceName != nullptr || mode == nullptr || mode->dmSize != kDevModeSize) return DISP_CHANGE_BADPARAM;
  if ((flags & CDS_TEST) != 0) {
    if ((mode->dmFields & DM_DISPLAYORIENTATION) != 0) mode->dmDisplayOrientation = CurrentRotation();
    if ((mode->dmFields & DM_DISPLAYQUERYORIENTATION) != 0) mode->dmDisplayQueryOrientation = kOtherRotations;
    return DISP_CHANGE_SUCCESSFUL;
  }
  if ((mode->dmFields & DM_DISPLAYORIENTATION) == 0 || !IsRotation(mode->dmDisplayOrientation)) {
    return DISP_CHANGE_BADMODE;
  }
  // A refused registry write is DISP_CHANGE_FAILED; nothing else changes.
  return SUCCEEDED(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kDisplayKey, kOrientationValue, mode->dmDisplayOrientation))
             ? DISP_CHANGE_SUCCESSFUL
             : DISP_CHANGE_FAILED;
}

HDC GetDC(HWND window) {
  // The window is only checked; the context is not tied to it, and ReleaseDC ignores the window
  // too.
  if (window != nullptr && !IsWindow(window)) return nullptr;
  ce::MutexLock lock(g_mutex);
  const HDC dc = reinterpret_cast<HDC>(g_nextContext);
  g_nextContext += 4;
  g_contexts.insert(dc);
  return dc;
}

int ReleaseDC(HWND, HDC dc) {
  ce::MutexLock lock(g_mutex);
  return g_contexts.erase(dc) == 1 ? 1 : 0;
}

int ExtEscape(HDC dc, int escape, int, const char*, int, char*) {
  ce::MutexLock lock(g_mutex);
  if (g_contexts.count(dc) == 0) return -1;
  Driver& driver = DriverLocked();
  // Every escape on a handed-out context is recorded, known or not, before it is answered; the
  // buffers are never read.
  driver.escapes.push_back(escape);
  switch (escape) {
    case kEscapeStageInitModeOn: driver.stageInitMode = true; return 1;
    case kEscapeStageInitModeOff: driver.stageInitMode = false; return 1;
    default: return 0;
  }
}

namespace ce {

bool DisplayStageInitMode() {
  ce::MutexLock lock(g_mutex);
  return DriverLocked().stageInitMode;
}

std::vector<int> DisplayEscapes() {
  ce::MutexLock lock(g_mutex);
  // A copy, taken after the same generation check.
  return DriverLocked().escapes;
}

}  // namespace ce
