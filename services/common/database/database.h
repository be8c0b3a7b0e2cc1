// A store of items of type T that scripts query. Conditions and sort orders
// may be null: no condition selects every item, no sort order keeps the
// store's own order. An operation the store does not support answers
// DatabaseOperationResult::InvalidOperation.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "services/common/database/query_enums.h"
#include "services/common/database/query_result.h"
#include "services/common/database/sort_by.h"
#include "services/common/database/where_condition.h"

namespace Velora::database {

template <class T>
class IDatabase {
 public:
  virtual boost::intrusive_ptr<IQueryResult<T>> Select(IWhereCondition* where, ISortBy* sortBy) = 0;
  virtual DatabaseOperationResult::Value Insert(T* item) = 0;
  virtual DatabaseOperationResult::Value Delete(T* item) = 0;
  virtual DatabaseOperationResult::Value Update(T* item) = 0;

 protected:
  // Stores are owned as their own types (singletons, services), never
  // deleted through this interface.
  ~IDatabase() = default;
};

}  // namespace Velora::database
