// The face of a list generator over elements of type T that scripts and
// services use: the rows' events, the bound collection and the element
// behind a row. Its five collection events report changes in list indexes.
#pragma once

#include <cstdint>

#include "foundation/events/event.h"
#include "foundation/lists/collection.h"
#include "foundation/lists/list_item_script.h"
#include "foundation/lua/script_object.h"
#include "platform/nuvex/component.h"
#include "platform/nuvex/list_generator.h"
#include "platform/nuvex/list_item.h"

namespace nuvex {

template <class T>
class ItemGeneratorBase : public Component,
                          public Velora::ICollectionNotify,
                          public IGenerator,
                          public IItemGenerator,
                          public ISequentialItemGenerator {
 public:
  // The element is a script object of T that the script does not own.
  zentrix::event<void(zentrix::SwigScriptObject data, IListItem* item)> ItemCreated;
  zentrix::event<void(IListItem* item)> ItemDestroyed;
  zentrix::event<void(IListItem* item)> HeaderCreated;
  zentrix::event<void(IListItem* item)> HeaderDestroyed;
  zentrix::event<void(IListItem* item)> FooterCreated;
  zentrix::event<void(IListItem* item)> FooterDestroyed;
  zentrix::event<void(int32_t oldIndex, int32_t newIndex)> SelectionChanged;

  uint32_t GetCount() override = 0;

  // Both throw for a row that has no element (past the end, or no longer
  // realized): the caller may be a script acting on a row being released.
  virtual T& GetData(int32_t index) = 0;
  virtual T& GetDataForItem(Asset* item) = 0;
  virtual Velora::ICollection<T>* GetCollection() const = 0;
  virtual void SetCollection(Velora::ICollection<T>* collection) = 0;
};

}  // namespace nuvex
