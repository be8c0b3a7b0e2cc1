// The one shape of every list native code hands to scripts and to the list
// generators: a count, indexed access and five change events. Producers fire
// exactly one event per change, after the change, so a listener already
// reads the new state.
#pragma once

#include <cstdint>

#include "foundation/base/ref_counted.h"
#include "foundation/events/event.h"

namespace Velora {

class ICollectionNotify {
 public:
  virtual ~ICollectionNotify();
  virtual uint32_t GetCount() = 0;

  zentrix::event<void(uint32_t index, uint32_t count)> ItemsAdded;
  zentrix::event<void(uint32_t index, uint32_t count)> ItemsRemoved;
  zentrix::event<void(uint32_t index, uint32_t count)> ItemsReplaced;
  // A single item moved from f to t fires (f, t, 1), t being its index after the move.
  zentrix::event<void(uint32_t from, uint32_t to, uint32_t count)> ItemsMoved;
  zentrix::event<void()> CollectionReset;
};

// Shared through boost::intrusive_ptr; a script object holds one reference.
template <class T>
class ICollection : public ICollectionNotify, public RefCounted {
 public:
  // Null at or beyond GetCount() (an index comes straight from scripts),
  // unless the collection answers every index.
  virtual T* GetItem(uint32_t index) = 0;
  // Whether GetItem answers an index at or beyond the count too, with an
  // item of the collection's own; a list generator then hands that item out
  // for a position past the end instead of refusing it.
  virtual bool AnswersEveryIndex() const { return false; }
};

}  // namespace Velora
