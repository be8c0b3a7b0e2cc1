#include "platform/ce/windows/internal/window_list.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/ce/byte_record.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/replace_file.h"
#include "platform/ce/files/run_lock.h"

namespace ce::detail {
namespace {

// magic u32, count u32, then per window: pid u32, handle u64, owner pid u32,
// owner handle u64, parent u64, class text, module text, top-most u32.
constexpr uint32_t kListMagic = 0x324C5756;  // "VWL2"
constexpr char kLockName[] = "window_list.lock";

std::filesystem::path ListPath() { return RunDirectory() / "window_list"; }

bool ProcessRuns(uint32_t pid) { return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

std::vector<WindowListEntry> Decode(const std::vector<uint8_t>& bytes) {
  ByteReader reader(bytes);
  const auto magic = reader.Get32();
  const auto count = reader.Get32();
  if (!magic || *magic != kListMagic || !count) return {};
  std::vector<WindowListEntry> entries;
  for (uint32_t i = 0; i < *count; ++i) {
    const auto pid = reader.Get32();
    const auto handle = reader.Get64();
    const auto ownerPid = reader.Get32();
    const auto owner = reader.Get64();
    const auto parent = reader.Get64();
    auto className = reader.GetText();
    auto module = reader.GetText();
    const auto topMost = reader.Get32();
    if (!topMost) return {};
    entries.push_back(WindowListEntry{
        {*pid, *handle}, {*ownerPid, *owner}, *parent, std::move(*className), std::move(*module), *topMost != 0});
  }
  return reader.AtEnd() ? entries : std::vector<WindowListEntry>{};
}

std::vector<WindowListEntry> ReadLive() {
  std::ifstream in(ListPath(), std::ios::binary);
  if (!in) return {};
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<WindowListEntry> entries = Decode(bytes);
  std::erase_if(entries, [](const WindowListEntry& entry) { return !ProcessRuns(entry.window.pid); });
  return entries;
}

void Write(const std::vector<WindowListEntry>& entries) {
  ByteWriter writer;
  writer.Put32(kListMagic);
  writer.Put32(static_cast<uint32_t>(entries.size()));
  for (const WindowListEntry& entry : entries) {
    writer.Put32(entry.window.pid);
    writer.Put64(entry.window.handle);
    writer.Put32(entry.owner.pid);
    writer.Put64(entry.owner.handle);
    writer.Put64(entry.parent);
    writer.PutText(entry.className);
    writer.PutText(entry.module);
    writer.Put32(entry.topMost ? 1 : 0);
  }
  ReplaceFileContents(ListPath(), writer.bytes());
}

// Keeps the top-most band above the other top-level windows, each group in
// its order, before the child windows.
void WriteInBands(std::vector<WindowListEntry>& entries) {
  std::stable_partition(
      entries.begin(), entries.end(), [](const WindowListEntry& entry) { return entry.parent == 0 && entry.topMost; });
  Write(entries);
}

bool IsOwnedBy(const WindowListEntry& entry, const WindowId& owner) {
  return entry.parent == 0 && entry.owner.pid != 0 && entry.owner == owner;
}

// Moves the window's owned windows (and theirs) from `rest` to `raised`,
// each above its owner, keeping their order.
void RaiseOwned(const WindowId& owner, std::vector<WindowListEntry>& rest, std::vector<WindowListEntry>& raised) {
  std::vector<WindowListEntry> owned;
  for (auto it = rest.begin(); it != rest.end();) {
    if (IsOwnedBy(*it, owner)) {
      owned.push_back(std::move(*it));
      it = rest.erase(it);
    } else {
      ++it;
    }
  }
  // Bottom first, so that each lands above the ones below it.
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
    raised.insert(raised.begin(), *it);
    RaiseOwned(it->window, rest, raised);
  }
}

}  // namespace

std::vector<WindowListEntry> ReadWindowList() { return ReadLive(); }

std::optional<WindowListEntry> FindWindowListEntry(const WindowId& window) {
  for (WindowListEntry& entry : ReadLive()) {
    if (entry.window == window) return std::move(entry);
  }
  return std::nullopt;
}

std::optional<WindowId> FindListedWindow(uint64_t handle) {
  for (const WindowListEntry& entry : ReadLive()) {
    if (entry.window.handle == handle) return entry.window;
  }
  return std::nullopt;
}

void AddToWindowList(const WindowListEntry& entry) {
  const RunLock lock(kLockName);
  if (!lock.held()) return;
  std::vector<WindowListEntry> entries = ReadLive();
  std::erase_if(entries, [&](const WindowListEntry& known) { return known.window == entry.window; });
  if (entry.parent == 0) {
    entries.insert(entries.begin(), entry);
  } else {
    entries.push_back(entry);
  }
  WriteInBands(entries);
}

void RemoveFromWindowList(const WindowId& window) {
  const RunLock lock(kLockName);
  if (!lock.held()) return;
  std::vector<WindowListEntry> entries = ReadLive();
  const size_t before = entries.size();
  std::erase_if(entries, [&](const WindowListEntry& entry) {
    return entry.window == window || (entry.window.pid == window.pid && entry.parent == window.handle);
  });
  if (entries.size() != before) Write(entries);
}

std::optional<WindowId> BringForwardInWindowList(const WindowId& window, bool withOwned) {
  const RunLock lock(kLockName);
  if (!lock.held()) return std::nullopt;
  std::vector<WindowListEntry> rest = ReadLive();
  const auto it =
      std::find_if(rest.begin(), rest.end(), [&](const WindowListEntry& entry) { return entry.window == window; });
  if (it == rest.end() || it->parent != 0) return std::nullopt;
  std::vector<WindowListEntry> raised{std::move(*it)};
  rest.erase(it);
  if (withOwned) RaiseOwned(window, rest, raised);
  raised.insert(raised.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
  // The window and its owned ones are the first of their bands now; a raised
  // window below the top-most band is not the top of the list.
  const WindowId active = raised.front().window;
  WriteInBands(raised);
  return active;
}

bool SetTopMostInWindowList(const WindowId& window, bool topMost) {
  const RunLock lock(kLockName);
  if (!lock.held()) return false;
  std::vector<WindowListEntry> entries = ReadLive();
  const auto it = std::find_if(
      entries.begin(), entries.end(), [&](const WindowListEntry& entry) { return entry.window == window; });
  if (it == entries.end() || it->parent != 0) return false;
  WindowListEntry moved = std::move(*it);
  entries.erase(it);
  moved.topMost = topMost;
  entries.insert(entries.begin(), std::move(moved));
  WriteInBands(entries);
  return true;
}

}  // namespace ce::detail
