// The script classes of the collections over one item type, as every module
// that hands out collections declares them: "ICollection" followed by the
// item's script name, and likewise for the two general implementations.
#pragma once

#include <string>

#include "foundation/lists/collection.h"
#include "foundation/lists/simple_collection.h"
#include "swig/runtime/binding_module.h"

namespace Velora::bindings {

// The count and events of a collection of T, declared on the notification
// base, reached through the collection's own class.
template <class T>
struct CollectionMembers {
  static uint32_t Count(ICollection<T>& collection) { return collection.GetCount(); }
  static auto& Added(ICollection<T>& collection) { return collection.ItemsAdded; }
  static auto& Removed(ICollection<T>& collection) { return collection.ItemsRemoved; }
  static auto& Replaced(ICollection<T>& collection) { return collection.ItemsReplaced; }
  static auto& Moved(ICollection<T>& collection) { return collection.ItemsMoved; }
  static auto& Reset(ICollection<T>& collection) { return collection.CollectionReset; }
};

// GetItem handing items out as copies that the script owns: for value
// lists that are emptied and refilled (or grow) while a script may hold what
// it read, where a pointer into the list would dangle.
template <class T>
T* CopyOfItem(ICollection<T>& collection, uint32_t index) {
  const T* item = collection.GetItem(index);
  return item == nullptr ? nullptr : new T(*item);
}
template <class T>
inline constexpr lua_CFunction kCopiedItem = velora::swig::Function<&CopyOfItem<T>, velora::swig::Owned>;

// The interface over one item type, once per module and item type. Items of
// value collections live inside the collection, so an item keeps its
// collection alive (Dependent); a module whose collections of this item
// type only point at items owned elsewhere may pass Reference, and one whose
// items are shared and may leave the list while a script holds them
// SharedDependent.
// Each collection class carries the count and the five events itself, so
// that it works in any state; the change notifications' own script class
// "ICollectionNotify", where a module declares it, is its base as well in a
// state that opened that module first. The script class is named as the
// module chooses; a module whose items need more than a push kind (a copy,
// kCopiedItem) gives GetItem's wrapper itself.
template <class T, class ItemKind = velora::swig::Dependent>
void DeclareCollectionAs(velora::swig::Module& module, const char* scriptName, const std::string& nativeItem,
                         lua_CFunction getItem = velora::swig::Method<&ICollection<T>::GetItem, ItemKind>) {
  using velora::swig::Function;
  using Events = CollectionMembers<T>;
  module.UseEvents();
  module.Class<ICollection<T>>(scriptName, module.Keep("ICollection<" + nativeItem + " >"))
      .template LateBase<ICollectionNotify>("ICollectionNotify")
      .Method("GetCount", Function<&Events::Count>)
      .Method("GetItem", getItem)
      .Attribute("ItemsAdded", Function<&Events::Added>, SWIG_Lua_set_immutable)
      .Attribute("ItemsRemoved", Function<&Events::Removed>, SWIG_Lua_set_immutable)
      .Attribute("ItemsReplaced", Function<&Events::Replaced>, SWIG_Lua_set_immutable)
      .Attribute("ItemsMoved", Function<&Events::Moved>, SWIG_Lua_set_immutable)
      .Attribute("CollectionReset", Function<&Events::Reset>, SWIG_Lua_set_immutable);
}

// The same, named "ICollection" followed by the item's script name.
template <class T, class ItemKind = velora::swig::Dependent>
void DeclareCollection(velora::swig::Module& module, const std::string& item, const std::string& nativeItem) {
  DeclareCollectionAs<T, ItemKind>(module, module.Keep("ICollection" + item), nativeItem);
}

// Scripts build these themselves (lists for the engine's list generators).
template <class T>
void DeclareSimpleCollection(velora::swig::Module& module, const std::string& item, const std::string& nativeItem) {
  module
      .Class<SimpleCollection<T>>(module.Keep("SimpleCollection" + item),
                                  module.Keep("Velora::SimpleCollection<" + nativeItem + " >"))
      .template Base<ICollection<T>>()
      .template Constructor<>()
      .template Method<&SimpleCollection<T>::AddItem>("AddItem");
}

template <class T>
void DeclareSimplePtrCollection(velora::swig::Module& module, const std::string& item, const std::string& nativeItem) {
  module
      .Class<SimplePtrCollection<T>>(module.Keep("SimplePtrCollection" + item),
                                     module.Keep("Velora::SimplePtrCollection<" + nativeItem + " >"))
      .template Base<ICollection<T>>()
      .template Constructor<>()
      .template Method<&SimplePtrCollection<T>::AddItem>("AddItem");
}

}  // namespace Velora::bindings
