/*
 * Runs the fake widget service on the caller's thread. The constructor stores the mode in
 * process-wide state and makes the control and list windows, whose procedures journal each user
 * message through Answer. Only the list window acts on requests: it publishes the list block,
 * built from the device folder, read raw or left empty, and an icon block filled with
 * FakeIconPixel, or a short block for the no-icon widget. In hang mode every user message blocks
 * in its procedure until ReleaseHang, which another thread has to call because the hung thread is
 * the one pumping messages.
 */
#include "tools/fakes/widget_service/widget_service.h"

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "operators/names.h"
#include "operators/widgets/widget_list_block.h"
#include "operators/widgets/widget_messages.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/format.h"
#include "platform/ce/kernel/file_mapping.h"
#include "platform/ce/kernel/handles.h"
#include "platform/ce/last_error.h"
#include "platform/ce/windows/windows.h"

namespace velora::fakes {
namespace {

namespace names = Velora::Operators::Names;
namespace kvl = Velora::Services::KvL;

// The mode of the running service (one a process) and its hang.
WidgetServiceMode g_mode;
// Shared between the thread in Hang and whichever thread calls ReleaseHang; the flag is only read
// and written under this mutex, so a release just before a wait is not lost.
std::mutex g_hangMutex;
std::condition_variable g_hangReleased;
bool g_hangOver = false;  // guarded by g_hangMutex

// Files are re-read on every request, so editing "ids" or "block" changes the next fill without
// restarting the service.
std::filesystem::path Folder() { return ce::DeviceRoot() / names::kWidgetFakeFolder; }

std::vector<int32_t> ListedIds() {
  std::vector<int32_t> ids;
  std::ifstream file(Folder() / "ids");
  // Reading stops at the first token that is not a number, so "3 x 5" lists only 3; a missing file
  // gives an empty list.
  for (long long id = 0; file >> id;) ids.push_back(static_cast<int32_t>(id));
  return ids;
}

void Put(std::vector<uint8_t>& block, uint32_t word) {
  for (int i = 0; i < 4; ++i) block.push_back(static_cast<uint8_t>(word >> (8 * i)));
}

// Normal and no-icon modes build the block: a 32-bit count, then for each id its id, a zero word,
// the name's length in UTF-16 units and the name padded to a multiple of four units, all
// little-endian.
std::vector<uint8_t> ListBlock() {
  std::vector<uint8_t> block;
  if (g_mode.kind == WidgetServiceMode::kZeros) return block;
  if (g_mode.kind == WidgetServiceMode::kRaw) {
    std::ifstream file(Folder() / "block", std::ios::binary);
    block.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return block;
  }
  const std::vector<int32_t> ids = ListedIds();
  Put(block, static_cast<uint32_t>(ids.size()));
  for (const int32_t id : ids) {
    // The name is "w" and the id's last decimal digit, kept non-negative: id 23 gives "w3", and id
    // -7 gives (-7 + 10) % 10 = 3, also "w3".
    const std::u16string name = u"w" + std::u16string(1, static_cast<char16_t>(u'0' + (id % 10 + 10) % 10));
    Put(block, static_cast<uint32_t>(id));
    Put(block, 0);
    Put(block, static_cast<uint32_t>(name.size()));
    // A two-unit name pads to (2 + 3) / 4 * 4 = 4 units, 8 bytes, so each entry takes 12 + 8 = 20
    // bytes.
    for (size_t i = 0; i < (name.size() + 3) / 4 * 4; ++i) {
      const char16_t unit = i < name.size() ? name[i] : 0;
      block.push_back(static_cast<uint8_t>(unit & 0xFF));
      block.push_back(static_cast<uint8_t>(unit >> 8));
    }
  }
  return block;
}

// Makes the block (zeros beyond `bytes`) at `size` and leaves it for the client.
void Publish(const char16_t* name, const std::vector<uint8_t>& bytes, size_t size) {
  const HANDLE mapping =
      CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(size), name);
  if (mapping == nullptr) return;
  if (void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0)) {
    // Zeroing first means every byte past `bytes`, or all of it for an empty vector, reads as
    // zero; bytes beyond `size` are dropped.
    std::memset(view, 0, size);
    if (!bytes.empty()) std::memcpy(view, bytes.data(), std::min(bytes.size(), size));
    UnmapViewOfFile(view);
  }
  CloseHandle(mapping);
}

void FillIcon(int32_t id) {
  if (g_mode.kind == WidgetServiceMode::kNoIcon && id == g_mode.noIconId) {
    // A fresh block of fewer bytes than an icon, as a client's own create
    // of the block would leave it.
    ce::RemoveFileMapping(names::kWidgetIconBlock);
    Publish(names::kWidgetIconBlock, {}, kvl::kWidgetListBlockSize);
    return;
  }
  std::vector<uint8_t> pixels;
  // One pixel a 32-bit word, kIconBytes / 4 of them, so the whole icon is one colour.
  for (size_t i = 0; i < kvl::kIconBytes / 4; ++i) Put(pixels, FakeIconPixel(id));
  Publish(names::kWidgetIconBlock, pixels, kvl::kIconBytes);
}

void Hang() {
  std::unique_lock lock(g_hangMutex);
  g_hangReleased.wait(lock, [] { return g_hangOver; });
}

// The journal line first, so that a hung message is seen too.
bool Answer(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // System messages get default handling and return false, so the list procedure returns that
  // result without filling anything.
  if (message < WM_USER) {
    *result = DefWindowProcW(window, message, wParam, lParam);
    return false;
  }
  ce::AppendJournalLine(u"widget " +
                        ce::Format(u"%u %u %d", message, static_cast<UINT>(wParam), static_cast<int32_t>(lParam)));
  *result = 0;
  // Returning false after the hang keeps a released message from filling a block; its result stays
  // 0.
  if (g_mode.kind == WidgetServiceMode::kHang) {
    Hang();
    return false;
  }
  return true;
}

LRESULT ControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // The control window only journals and answers 0; it never fills a block.
  Answer(window, message, wParam, lParam, &result);
  return result;
}

LRESULT ListProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!Answer(window, message, wParam, lParam, &result)) return result;
  if (message == kvl::kFillList) Publish(names::kWidgetListBlock, ListBlock(), kvl::kWidgetListBlockSize);
  // The icon request carries the widget id in wParam, read as 32 bits, so 0xFFFFFFFF arrives as id
  // -1.
  if (message == kvl::kFillIcon) FillIcon(static_cast<int32_t>(static_cast<uint32_t>(wParam)));
  return 0;
}

struct ServiceWindow {
  const char16_t* name;
  WNDPROC procedure;
};
constexpr ServiceWindow kWindows[] = {{names::kWidgetControlWindow, ControlProcedure},
                                      {names::kWidgetListWindow, ListProcedure}};

}  // namespace

// Matching is exact and case-sensitive, so "Normal" gives nullopt.
std::optional<WidgetServiceMode> ParseWidgetServiceMode(const std::string& text) {
  if (text == "normal") return WidgetServiceMode{};
  if (text == "zeros") return WidgetServiceMode{WidgetServiceMode::kZeros, 0};
  if (text == "raw") return WidgetServiceMode{WidgetServiceMode::kRaw, 0};
  if (text == "hang") return WidgetServiceMode{WidgetServiceMode::kHang, 0};
  constexpr std::string_view kNoIcon = "no-icon=";
  // "no-icon=" needs a number after it that stoll consumes entirely: "no-icon=5" gives id 5, while
  // "no-icon=5x" and an out-of-range number, whose throw is caught, both give nullopt.
  if (text.rfind(kNoIcon, 0) == 0 && text.size() > kNoIcon.size()) {
    try {
      size_t used = 0;
      const long long id = std::stoll(text.substr(kNoIcon.size()), &used);
      if (used == text.size() - kNoIcon.size())
        return WidgetServiceMode{WidgetServiceMode::kNoIcon, static_cast<int32_t>(id)};
    } catch (const std::exception&) {
    }
  }
  return std::nullopt;
}

// The multiply wraps at 32 bits and its top 24 bits become the low three bytes, with the top byte
// 0xFF; id 0 gives 0xFF000000.
uint32_t FakeIconPixel(int32_t id) { return 0xFF000000u | (static_cast<uint32_t>(id) * 2654435761u >> 8); }

WidgetService::WidgetService(WidgetServiceMode mode) {
  // The mode is global because the window procedures have no other path to it, so a second service
  // overwrites the first's mode.
  g_mode = mode;
  {
    std::lock_guard lock(g_hangMutex);
    // Resetting the flag makes hang mode hold messages again even after an earlier service
    // released it.
    g_hangOver = false;
  }
  ready_ = true;
  for (size_t i = 0; i < std::size(kWindows); ++i) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = kWindows[i].procedure;
    windowClass.lpszClassName = kWindows[i].name;
    RegisterClassW(&windowClass);
    windows_[i] = CreateWindowExW(0, kWindows[i].name, u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // On the first failure the loop stops, leaving later windows null, which the destructor skips.
    if (windows_[i] == nullptr) {
      error_ = GetLastError();
      ready_ = false;
      return;
    }
  }
}

WidgetService::~WidgetService() {
  ReleaseHang();
  for (size_t i = 0; i < std::size(kWindows); ++i) {
    if (windows_[i] != nullptr) DestroyWindow(windows_[i]);
    // Both classes are unregistered even when construction stopped early.
    UnregisterClassW(kWindows[i].name, nullptr);
  }
}

void WidgetService::ReleaseHang() {
  std::lock_guard lock(g_hangMutex);
  // The flag stays set, so once released no later message hangs until a new service resets it;
  // notify_all wakes every message held in Hang.
  g_hangOver = true;
  g_hangReleased.notify_all();
}

}  // namespace velora::fakes
