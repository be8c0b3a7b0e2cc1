/*
 * Hands out device-wide window handles. Under a run lock, it reads the last number given out from
 * run/window_handles, steps 4 past it, and writes the new number back. Without the lock, it steps
 * only from the caller's value and records nothing.
 */
#include "platform/ce/windows/internal/window_handles.h"

#include <algorithm>
#include <fstream>
#include <string>

#include "platform/ce/files/device_root.h"
#include "platform/ce/files/replace_file.h"
#include "platform/ce/files/run_lock.h"

namespace ce::detail {
namespace {

constexpr uint32_t kHandleStep = 4;
// Past it the count starts again low: by then the early windows are long gone.
constexpr uint32_t kLastHandle = 0xFFFF0000u;
constexpr uint32_t kFirstHandle = 0x10000;

uint32_t LastGivenOut() {
  std::ifstream in(RunDirectory() / "window_handles");
  uint32_t last = 0;
  // A missing or unreadable file gives 0, so the floor on the caller's value decides.
  if (!(in >> last)) return 0;
  return last;
}

}  // namespace

uint32_t NextWindowHandle(uint32_t atLeast) {
  const RunLock lock("window_handles.lock");
  // The floor makes the first handle kFirstHandle. With atLeast 0, 0xFFFC plus 4 gives 0x10000.
  uint32_t next = std::max(atLeast, kFirstHandle - kHandleStep);
  if (lock.held()) next = std::max(next, LastGivenOut());
  // Once kLastHandle is reached, numbering wraps back to kFirstHandle instead of stepping on.
  next = next >= kLastHandle ? kFirstHandle : next + kHandleStep;
  if (lock.held()) {
    const std::string text = std::to_string(next);
    ReplaceFileContents(RunDirectory() / "window_handles",
                        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }
  return next;
}

}  // namespace ce::detail
