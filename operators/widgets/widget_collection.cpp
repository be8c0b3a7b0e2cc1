/*
 * Reads a manager's list through a weak reference and treats an expired list as empty.
 */
#include "operators/widgets/widget_collection.h"

#include "platform/ce/debug_output.h"

namespace Velora::Services::KvL {

uint32_t WidgetCollection::GetCount() {
  const auto list = m_list.lock();
  return list ? static_cast<uint32_t>(list->size()) : 0;
}

Widget* WidgetCollection::GetItem(uint32_t index) {
  NKDbgPrintfW(u"[WidgetCollection] -WidgetCollection GetItem index = %d\r\n", static_cast<int32_t>(index));
  // The temporary share dies here, so the pointer stays valid only while the list holds the
  // widget.
  return GetShared(index).get();
}

std::shared_ptr<Widget> WidgetCollection::GetShared(uint32_t index) const {
  const auto list = m_list.lock();
  return list && index < list->size() ? (*list)[index] : nullptr;
}

}  // namespace Velora::Services::KvL
