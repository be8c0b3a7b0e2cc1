// The live answer of a store's Select: a collection the store keeps current
// through the collection events, shared by counted references (the caller,
// script objects, list generators). QueryOutDated tells listeners that the
// store holds the result out of date; each store says when.
#pragma once

#include "foundation/events/event.h"
#include "foundation/lists/collection.h"

namespace Velora::database {

template <class T>
class IQueryResult : public ICollection<T> {
 public:
  zentrix::event<void()> QueryOutDated;

  zentrix::event<void()>* GetQueryOutDated() { return &QueryOutDated; }
};

}  // namespace Velora::database
