// The script classes of a store's query interface over one item type, as
// every module with a store declares them: the store ("IDatabase" + item) and
// its results ("IQueryResult" + item, a collection of the item).
#pragma once

#include <string>

#include "services/common/database/database.h"
#include "swig/runtime/binding_module.h"

namespace Velora::database::bindings {

template <class T>
struct QueryResultMembers {
  static auto& OutDated(database::IQueryResult<T>& result) { return result.QueryOutDated; }
};

template <class T>
void DeclareDatabaseClasses(velora::swig::Module& m, const std::string& item, const std::string& nativeItem) {
  using Database = database::IDatabase<T>;
  using Result = database::IQueryResult<T>;
  m.Class<Database>(m.Keep("IDatabase" + item), m.Keep("Velora::database::IDatabase<" + nativeItem + " >"))
      .template Method<&Database::Select>("Select")
      .template Method<&Database::Insert>("Insert")
      .template Method<&Database::Delete>("Delete")
      .template Method<&Database::Update>("Update");
  m.Class<Result>(m.Keep("IQueryResult" + item), m.Keep("Velora::database::IQueryResult<" + nativeItem + " >"))
      .template Base<ICollection<T>>()
      .Method("GetQueryOutDated", velora::swig::Function<&QueryResultMembers<T>::OutDated>)
      .template Event<&Result::QueryOutDated>("QueryOutDated");
}

}  // namespace Velora::database::bindings
