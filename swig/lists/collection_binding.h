// The script classes of the collections over one item type, as every module
// that hands out collections declares them: "ICollection" followed by the
// item's script name, and likewise for the two general implementations.
#pragma once

#include <string>

#include "foundation/lists/collection.h"
#include "foundation/lists/simple_collection.h"
#include "swig/runtime/binding_module.h"

namespace Velora::bindings {

// Once per module that declares collections.
inline void DeclareCollectionNotify(velora::swig::Module& module) {
  module.Class<ICollectionNotify>("ICollectionNotify", "Velora::ICollectionNotify")
      .Method<&ICollectionNotify::GetCount>("GetCount")
      .Event<&ICollectionNotify::ItemsAdded>("OnItemsAdded")
      .Event<&ICollectionNotify::ItemsRemoved>("OnItemsRemoved")
      .Event<&ICollectionNotify::ItemsReplaced>("OnItemsReplaced")
      .Event<&ICollectionNotify::ItemsMoved>("OnItemsMoved")
      .Event<&ICollectionNotify::CollectionReset>("OnCollectionReset");
}

// The interface over one item type, once per module and item type. Items of
// value collections live inside the collection, so an item keeps its
// collection alive (Dependent); a module whose collections of this item
// type only point at items owned elsewhere may pass Reference.
template <class T, class ItemKind = velora::swig::Dependent>
void DeclareCollection(velora::swig::Module& module, const std::string& item, const std::string& nativeItem) {
  module
      .Class<ICollection<T>>(module.Keep("ICollection" + item), module.Keep("Velora::ICollection<" + nativeItem + ">"))
      .template Base<ICollectionNotify>()
      .template Method<&ICollection<T>::GetItem, ItemKind>("GetItem");
}

// Scripts build these themselves (lists for the engine's list generators).
template <class T>
void DeclareSimpleCollection(velora::swig::Module& module, const std::string& item, const std::string& nativeItem) {
  module
      .Class<SimpleCollection<T>>(module.Keep("SimpleCollection" + item),
                                  module.Keep("Velora::SimpleCollection<" + nativeItem + ">"))
      .template Base<ICollection<T>>()
      .template Ancestor<ICollectionNotify>()
      .template Constructor<>()
      .template Method<&SimpleCollection<T>::AddItem>("AddItem");
}

template <class T>
void DeclareSimplePtrCollection(velora::swig::Module& module, const std::string& item, const std::string& nativeItem) {
  module
      .Class<SimplePtrCollection<T>>(module.Keep("SimplePtrCollection" + item),
                                     module.Keep("Velora::SimplePtrCollection<" + nativeItem + ">"))
      .template Base<ICollection<T>>()
      .template Ancestor<ICollectionNotify>()
      .template Constructor<>()
      .template Method<&SimplePtrCollection<T>::AddItem>("AddItem");
}

}  // namespace Velora::bindings
