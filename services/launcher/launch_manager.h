// One launcher list for the whole process: the items of one class, the
// source that fills them and the event that tells listeners an item was
// handed back. Each of the six managers is made on first use, which
// registers its end as an exit handler: the lists end with the handlers of
// what was first built at run time, before the program's globals (the icon
// loader among them) are torn down.
#pragma once

#include <boost/intrusive_ptr.hpp>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/base/made_until_exit.h"
#include "foundation/dispatch/ui_thread.h"
#include "foundation/events/event.h"
#include "platform/ce/velora_assert.h"
#include "platform/nuvex/debug.h"
#include "services/launcher/folder_builders.h"
#include "services/launcher/launch_collection.h"
#include "services/launcher/slot_builders.h"
#include "services/launcher/velora_builder.h"

namespace Zeq::Services::Launcher {

template <class Item, class Builder>
class LaunchManager {
 public:
  // The list of the process, made by the first call after the start or
  // after End. UI thread.
  static LaunchManager& Instance() {
    VELORA_ASSERT(OnUiThread());
    return Velora::MadeUntilExit<LaunchManager>::Get("launcher item manager",
                                                     [] { return std::unique_ptr<LaunchManager>(new LaunchManager); });
  }

  // Ends the list of the process, when there is one: its items go with it,
  // except those a holder still shares. UI thread.
  static void End() {
    VELORA_ASSERT(OnUiThread());
    Velora::MadeUntilExit<LaunchManager>::End();
  }

  // Re-reads the source into the list (whatever the read answers, the list
  // holds what it left) and hands out a new view of it.
  boost::intrusive_ptr<LICollection<Item>> GetLaunchItems() {
    VELORA_ASSERT(OnUiThread());
    m_builder.Read(m_items);
    return boost::intrusive_ptr<LICollection<Item>>(new LICollection<Item>(&m_items));
  }

  // The program and composite lists store the item under the slot of its
  // index and copy its texts into the listed entry of that index. Refused,
  // nothing written or changed, for an index outside the source's slots, a
  // composite entry stored read-only, and on every other list. OnUpdate
  // fires with the index whatever the answer.
  bool Update(const Item& item) {
    VELORA_ASSERT(OnUiThread());
    const bool stored = Store(item);
    OnUpdate(item.GetIndex());
    return stored;
  }

  // The list itself, in list order; what each collection views.
  const std::vector<std::shared_ptr<Item>>& GetItems() const { return m_items; }

  zentrix::event<void(int32_t)> OnUpdate;

 private:
  LaunchManager() = default;

  static constexpr bool kEditable = requires(const Builder& builder) { builder.GetWriteRoot(); };

  bool Store(const Item& item) {
    if constexpr (kEditable) {
      const int32_t index = item.GetIndex();
      if (index < 0 || index >= Builder::kSlots) return false;
      if constexpr (std::is_same_v<Item, CompositeItem>) {
        if (IsStoredReadOnly(m_builder.GetWriteRoot(), index)) return false;
      }
      for (const auto& entry : m_items) {
        if (entry->GetIndex() != index) continue;
        entry->SetName(item.GetName());
        entry->SetPath(item.GetPath());
        entry->SetIconPath(item.GetIconPath());
        break;
      }
      return WriteSlot(m_builder.GetWriteRoot(), item);
    } else {
      nuvex::Debug::AssertFailure(u"!\"it should never happened.\"", u"services\\launcher\\SourceAccess", 82);
      return false;
    }
  }

  std::vector<std::shared_ptr<Item>> m_items;
  Builder m_builder;
};

using ProgramManager = LaunchManager<ProgramItem, ProgramBuilder>;
using ProgramFolderManager = LaunchManager<ProgramFolderItem, ProgramFolderBuilder>;
using OperatorManager = LaunchManager<OperatorItem, OperatorBuilder>;
using VeloraManager = LaunchManager<VeloraItem, VeloraBuilder>;
using PhoneManager = LaunchManager<PhoneItem, PhoneBuilder>;
using CompositeManager = LaunchManager<CompositeItem, CompositeBuilder>;

}  // namespace Zeq::Services::Launcher
