// The pen's capture, one window of the process at a time.
#include <atomic>

#include "platform/ce/windows/windows.h"

namespace {

std::atomic<HWND> g_capture{nullptr};

}  // namespace

HWND SetCapture(HWND window) { return g_capture.exchange(window); }

BOOL ReleaseCapture() {
  g_capture = nullptr;
  return TRUE;
}

HWND GetCapture() { return g_capture.load(); }
