/*
 * Finds the widget service's windows by name at each call and sends them messages with a timeout.
 * For the list, it also copies the shared blocks the service fills while handling those messages.
 * GetWidget runs prepare, fill, one icon request per record, then end; the other calls each send
 * one message. Failures are logged, and only GetWidget and OpenWidget report them.
 */
#include "operators/widgets/kvl_service_wrapper.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "operators/names.h"
#include "operators/widgets/widget_list_block.h"
#include "operators/widgets/widget_messages.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/kernel/file_mapping.h"
#include "platform/ce/kernel/handles.h"

namespace Velora::Services::KvL {
namespace {

namespace names = Velora::Operators::Names;

// False when the window is gone or did not answer in time.
bool Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  DWORD_PTR result = 0;
  // Nonzero means the window handled the message in time; the window's reply value is not used.
  return SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kServiceAnswerMs, &result) != 0;
}

void SendToControl(UINT message, const char16_t* failure) {
  const HWND window = FindWindowW(names::kWidgetControlWindow, nullptr);
  if (window == nullptr || !Send(window, message)) NKDbgPrintfW(failure);
}

// The block's bytes as they are now, at most `limit` of them; none when the
// service made no such block.
std::vector<uint8_t> CopyBlock(const char16_t* name, size_t limit) {
  const HANDLE mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name);
  if (mapping == nullptr) return {};
  std::vector<uint8_t> copy;
  if (const void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0)) {
    const auto* bytes = static_cast<const uint8_t*>(view);
    // At most the mapping's size as ce::MappingSize reports it, so a smaller block gives a short
    // copy; a failed view gives an empty one.
    copy.assign(bytes, bytes + std::min(limit, ce::MappingSize(mapping)));
    UnmapViewOfFile(view);
  }
  CloseHandle(mapping);
  return copy;
}

// The icon the service left for the widget; null when the block is missing
// or too small to hold one.
std::shared_ptr<nuvex::Image> TakeIcon() {
  const std::vector<uint8_t> pixels = CopyBlock(names::kWidgetIconBlock, kIconBytes);
  if (pixels.size() < kIconBytes) return nullptr;
  auto image = std::make_shared<nuvex::Image>();
  image->LoadMemory(pixels.data(), kIconSide, kIconSide, 32);
  // The service sends the rows bottom first; flipping puts the top row first.
  image->FlipVertical();
  return image;
}

}  // namespace

void KvLServiceWrapper::StartCheck() {
  SendToControl(kStartCheck, u"[KvLServiceWrapper] - StartCheck() FindWindow fail!!\n");
}

void KvLServiceWrapper::StopCheck() {
  SendToControl(kStopCheck, u"[KvLServiceWrapper] - StopCheck() FindWindow fail!!\n");
}

void KvLServiceWrapper::OpenHardAlert() {
  SendToControl(kOpenHardAlert, u"[KvLServiceWrapper] - OpenHardAlert() FindWindow fail!!\n");
}

void KvLServiceWrapper::WreRetry() {
  NKDbgPrintfW(u"[KvLManager] -KvLManager TryAgain\r\n");
  SendToControl(kRetry, u"[KvLServiceWrapper] - WreRetry() FindWindow fail!!\n");
}

bool KvLServiceWrapper::GetWidget(WidgetList& list) {
  // Widgets are appended to whatever the list already held; a failed message clears everything,
  // including widgets added by this call.
  const auto missing = [&list] {
    list.clear();
    NKDbgPrintfW(u"[KvLServiceWrapper] - GetWidget() FindWindow fail!!\n");
    return false;
  };
  const HWND window = FindWindowW(names::kWidgetListWindow, nullptr);
  // The block is copied only after the fill message returns, so it holds the list the service just
  // wrote.
  if (window == nullptr || !Send(window, kPrepareList) || !Send(window, kFillList)) return missing();
  const std::vector<uint8_t> block = CopyBlock(names::kWidgetListBlock, kWidgetListBlockSize);
  const std::vector<WidgetRecord> records = ParseWidgetList(block);
  // Position is the record's index: if the second of three records has no icon, the list holds
  // positions 0 and 2.
  for (size_t i = 0; i < records.size(); ++i) {
    const int32_t id = records[i].id;
    NKDbgPrintfW(u"Widge ID: %d\n", id);
    // Each request overwrites the one icon block, which TakeIcon copies before the next request;
    // an id of -1 travels as 0xFFFFFFFF.
    if (!Send(window, kFillIcon, static_cast<WPARAM>(static_cast<uint32_t>(id)))) return missing();
    std::shared_ptr<nuvex::Image> icon = TakeIcon();
    if (!icon) continue;
    list.push_back(std::make_shared<Widget>(std::move(icon), static_cast<int32_t>(i), id));
    NKDbgPrintfW(u"[KvLServiceWrapper] -WidgetsClass.m_nWidgetId = %i\r\n", id);
  }
  if (!Send(window, kEndList)) return missing();
  return true;
}

bool KvLServiceWrapper::OpenWidget(int mode, int widgetId) {
  NKDbgPrintfW(u"[KvLServiceWrapper] -start\r\n");
  const HWND window = FindWindowW(names::kWidgetListWindow, nullptr);
  const auto missing = [] {
    NKDbgPrintfW(u"[KvLServiceWrapper] -OpenWidget Not found Window\r\n");
    return false;
  };
  if (window == nullptr) return missing();
  // Mode 3 carries the identifier in lParam; a mode outside 0 to 3 sends nothing and still answers
  // true.
  if (mode >= 0 && mode <= 2) {
    if (!Send(window, kOpen, static_cast<WPARAM>(mode), 0)) return missing();
  } else if (mode == 3) {
    NKDbgPrintfW(u"[KvLServiceWrapper] -OpenWidget MODE_OPEN nIndex = %d\r\n", widgetId);
    if (!Send(window, kOpen, 3, static_cast<LPARAM>(widgetId))) return missing();
  }
  return true;
}

}  // namespace Velora::Services::KvL
