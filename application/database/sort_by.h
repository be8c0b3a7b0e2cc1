// The order a store returns its items in, by named field.
#pragma once

#include "application/database/query_enums.h"
#include "foundation/bstring.h"

namespace Velora::database {

class ISortBy {
 public:
  virtual void SORTBY(const Velora::string& field, SortDirection::Value direction) = 0;

 protected:
  // Owned and deleted as the store's own type, never through this one.
  ~ISortBy() = default;
};

}  // namespace Velora::database
