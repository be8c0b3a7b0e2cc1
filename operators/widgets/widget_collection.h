// The script's view of a widget manager's list: every collection of one
// manager shows the list as the manager's latest fetch left it, and an empty
// list once the manager is gone. It owns neither the list nor the widgets.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/lists/collection.h"
#include "operators/widgets/widget.h"

namespace Velora::Services::KvL {

class WidgetCollection : public ICollection<Widget> {
 public:
  explicit WidgetCollection(std::weak_ptr<const WidgetList> list) : m_list(std::move(list)) {}

  uint32_t GetCount() override;
  // The listed element itself; null at or beyond the count.
  Widget* GetItem(uint32_t index) override;
  // The element as a share, for holders that outlive the next fetch; null
  // at or beyond the count.
  std::shared_ptr<Widget> GetShared(uint32_t index) const;

 private:
  std::weak_ptr<const WidgetList> m_list;
};

}  // namespace Velora::Services::KvL
