#include "services/internet/cities/letter_index.h"

#include <algorithm>

#include "foundation/sqlite3x/command.h"
#include "services/internet/cities/city_query.h"

namespace Velora::Services::CitiesDatabase {

std::vector<uint32_t> BuildLetterIndex(sqlite3x::connection& connection, const char16_t* sql,
                                       const Velora::string* scope, const CityIds& list, int32_t count, int32_t first) {
  std::vector<uint32_t> index;
  index.reserve(static_cast<size_t>(std::max(count, 0)));
  sqlite3x::command query(connection, sql);
  if (scope != nullptr) query.bind(1, *scope);
  for (int32_t i = 0; i < count; ++i) {
    query.bind(scope != nullptr ? 2 : 1, LikePrefix(Velora::string(static_cast<char16_t>(first + i))));
    const zentrix::optional<int64_t> id = query.execute_int64();
    const auto found = id ? std::find(list.rbegin(), list.rend(), id.value) : list.rend();
    if (found != list.rend()) {
      index.push_back(static_cast<uint32_t>(std::distance(list.begin(), found.base()) - 1));
    } else {
      index.push_back(index.empty() ? 0 : index.back());
    }
  }
  return index;
}

}  // namespace Velora::Services::CitiesDatabase
