// The order a store returns its items in, by named field.
#pragma once

#include "foundation/strings/bstring.h"
#include "services/common/database/query_enums.h"

namespace Velora::database {

class ISortBy {
 public:
  virtual void SORTBY(const Velora::string& field, SortDirection::Value direction) = 0;

 protected:
  // Owned and deleted as the store's own type, never through this one.
  ~ISortBy() = default;
};

}  // namespace Velora::database
