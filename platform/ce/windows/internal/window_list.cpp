#include "platform/ce/windows/internal/window_list.h"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <tuple>

#include "platform/ce/text.h"
#include "platform/ce/windows/internal/window_table.h"

namespace ce::detail {
namespace {

WindowListEntry EntryOf(const FolderWriter& writer, const WindowRecord& record, bool placed) {
  const auto pid = static_cast<uint32_t>(writer.pid);
  WindowListEntry entry;
  entry.window = WindowId{pid, record.handle};
  entry.writer = writer;
  entry.owner = record.owner;
  entry.parent = record.parent;
  entry.thread = record.thread;
  entry.orderSlot = record.orderSlot;
  if (placed && record.parent == 0) {
    entry.place = ReadOrderPlace(record.orderSlot, OrderKey{pid, static_cast<uint32_t>(record.handle)});
  }
  entry.className = record.className;
  entry.title = record.title;
  entry.module = record.module;
  return entry;
}

bool TopLevel(const WindowListEntry& entry) { return entry.parent == 0; }

// Top-level windows above child windows; the top-most band above the rest,
// each latest stamp first; the newer window first where neither has a place.
bool Above(const WindowListEntry& a, const WindowListEntry& b) {
  if (TopLevel(a) != TopLevel(b)) return TopLevel(a);
  if (!TopLevel(a)) return std::tie(a.window.pid, a.window.handle) < std::tie(b.window.pid, b.window.handle);
  return std::tuple(a.place.topMost, a.place.stamp, a.window.handle) >
         std::tuple(b.place.topMost, b.place.stamp, b.window.handle);
}

OrderKey KeyOf(const WindowListEntry& entry) {
  return OrderKey{entry.window.pid, static_cast<uint32_t>(entry.window.handle)};
}

bool IsOwnedBy(const WindowListEntry& entry, const WindowId& owner) {
  return TopLevel(entry) && entry.owner.pid != 0 && entry.owner == owner;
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

// This process's own windows, read from no record.
std::vector<WindowListEntry> OwnEntries(bool placed) {
  std::vector<WindowListEntry> entries;
  const FolderWriter self{getpid(), 0, 0};
  for (const WindowRecord& record : OwnWindowRecords()) entries.push_back(EntryOf(self, record, placed));
  return entries;
}

// Every listed window in no order; with `placed`, each top-level window's
// place in the z-order read too.
WindowList ReadEntries(bool placed) {
  OtherRecords others = ReadOtherRecords();
  if (others.error != ERROR_SUCCESS) return WindowList{others.error, {}};
  WindowList list{ERROR_SUCCESS, OwnEntries(placed)};
  for (const ProcessRecord& process : others.records) {
    for (const WindowRecord& record : process.windows) {
      list.entries.push_back(EntryOf(process.writer, record, placed));
    }
  }
  return list;
}

ListedWindow FindEntry(const std::function<bool(const WindowListEntry&)>& wanted) {
  for (WindowListEntry& entry : OwnEntries(false)) {
    if (wanted(entry)) return ListedWindow{ERROR_SUCCESS, std::move(entry)};
  }
  OtherRecords others = ReadOtherRecords();
  if (others.error != ERROR_SUCCESS) return ListedWindow{others.error, std::nullopt};
  for (const ProcessRecord& process : others.records) {
    for (const WindowRecord& record : process.windows) {
      WindowListEntry entry = EntryOf(process.writer, record, false);
      if (wanted(entry)) return ListedWindow{ERROR_SUCCESS, std::move(entry)};
    }
  }
  return ListedWindow{};
}

}  // namespace

WindowList ReadWindowList() {
  WindowList list = ReadEntries(true);
  std::sort(list.entries.begin(), list.entries.end(), Above);
  return list;
}

ListedWindow FindWindowListEntry(const WindowId& window) {
  return FindEntry([&](const WindowListEntry& entry) { return entry.window == window; });
}

ListedWindow FindListedWindow(uint64_t handle) {
  return FindEntry([&](const WindowListEntry& entry) { return entry.window.handle == handle; });
}

ListedWindow FindTopLevelWindow(const std::optional<std::u16string>& className,
                                const std::optional<std::u16string>& title) {
  const std::optional<std::u16string> classKey =
      className ? std::optional<std::u16string>(FoldAscii(*className)) : std::nullopt;
  WindowList list = ReadWindowList();
  for (WindowListEntry& entry : list.entries) {
    if (!TopLevel(entry) || (classKey && FoldAscii(entry.className) != *classKey) ||
        (title && !EqualsIgnoringAsciiCase(entry.title, *title))) {
      continue;
    }
    return ListedWindow{ERROR_SUCCESS, std::move(entry)};
  }
  return ListedWindow{list.error, std::nullopt};
}

DWORD BringForwardInWindowList(const WindowId& window, bool withOwned, std::optional<WindowId>* active) {
  WindowList list = ReadWindowList();
  if (list.error != ERROR_SUCCESS) return list.error;
  std::vector<WindowListEntry> rest = std::move(list.entries);
  std::erase_if(rest, [](const WindowListEntry& entry) { return !TopLevel(entry); });
  const auto it =
      std::find_if(rest.begin(), rest.end(), [&](const WindowListEntry& entry) { return entry.window == window; });
  if (it == rest.end()) return ERROR_SUCCESS;
  std::vector<WindowListEntry> raised{std::move(*it)};
  rest.erase(it);
  if (withOwned) RaiseOwned(window, rest, raised);
  // The raised windows take new stamps, the first of them the latest. Words
  // that cannot be used give none, and nothing moves.
  DWORD stampError = ERROR_SUCCESS;
  const uint64_t first = TakeStamps(raised.size(), &stampError);
  if (stampError != ERROR_SUCCESS) return stampError;
  for (size_t i = 0; i < raised.size(); ++i) {
    const WindowListEntry& entry = raised[i];
    MoveInOrder(entry.orderSlot, KeyOf(entry), OrderPlace{entry.place.topMost, first + (raised.size() - 1 - i)});
  }
  // The window and its owned ones are the first of their bands now; a raised
  // window below the top-most band is not the top of the list.
  *active = raised.front().window;
  return ERROR_SUCCESS;
}

bool SetTopMostInWindowList(const WindowListEntry& entry, bool topMost) {
  if (!TopLevel(entry)) return false;
  MoveInOrder(entry.orderSlot, KeyOf(entry), OrderPlace{topMost, TakeStamps(1)});
  return true;
}

}  // namespace ce::detail
