// One widget of the service's list: its 64 × 64 icon, the index of its
// record in the service's list and its identifier. Widgets are shared: one
// a script holds keeps itself and its icon after the list is fetched again
// or its manager is gone.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/nuvex/image.h"

namespace Velora::Services::KvL {

class Widget {
 public:
  Widget(std::shared_ptr<nuvex::Image> icon, int32_t position, int32_t id)
      : m_icon(std::move(icon)), m_position(position), m_widgetId(id) {}

  // No reference is added: callers that keep it take GetSharedIcon.
  nuvex::Image* GetIcon() const { return m_icon.get(); }
  const std::shared_ptr<nuvex::Image>& GetSharedIcon() const { return m_icon; }
  int32_t GetPosition() const { return m_position; }
  int32_t GetWidgetID() const { return m_widgetId; }

 private:
  std::shared_ptr<nuvex::Image> m_icon;
  int32_t m_position;
  int32_t m_widgetId;
};

using WidgetList = std::vector<std::shared_ptr<Widget>>;

}  // namespace Velora::Services::KvL
