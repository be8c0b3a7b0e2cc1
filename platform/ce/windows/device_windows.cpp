/*
 * Reads the shared window list once and indexes each entry's class by its WindowId. It then keeps,
 * in list order, each entry without a parent, naming its owner's class through that index.
 */
#include "platform/ce/windows/device_windows.h"

#include <map>
#include <tuple>

#include "platform/ce/windows/internal/window_list.h"
#include "platform/ce/windows/internal/window_table.h"

namespace ce {
namespace {

using detail::WindowId;

struct IdOrder {
  bool operator()(const WindowId& a, const WindowId& b) const {
    return std::tie(a.pid, a.handle) < std::tie(b.pid, b.handle);
  }
};

}  // namespace

DWORD ReadDeviceWindows(std::vector<DeviceWindow>* windows) {
  detail::WindowList list = detail::ReadWindowList();
  windows->clear();
  if (list.error != ERROR_SUCCESS) return list.error;
  // The map points into list.entries, which lives to the end of the function; a repeated id keeps
  // its first class.
  std::map<WindowId, const std::u16string*, IdOrder> classes;
  for (const detail::WindowListEntry& entry : list.entries) classes.emplace(entry.window, &entry.className);
  for (const detail::WindowListEntry& entry : list.entries) {
    if (entry.parent != 0) continue;
    DeviceWindow window{detail::HandleOfWindow(entry.window), entry.window.pid, entry.className, std::nullopt};
    // An owner pid of 0 means no owner, leaving ownerClass nullopt.
    if (entry.owner.pid != 0) {
      const auto owner = classes.find(entry.owner);
      window.ownerClass = owner == classes.end() ? std::u16string() : *owner->second;
    }
    windows->push_back(std::move(window));
  }
  return ERROR_SUCCESS;
}

}  // namespace ce
