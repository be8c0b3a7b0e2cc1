// The answers of the cities database: the ids of the rows found, in order,
// each City read with one statement when its position is first asked for
// and kept until the result goes. A result holds the connection, so the
// database stays open while any result lives. It never changes, so it never
// fires its collection events or QueryOutDated.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/sqlite3x/connection.h"
#include "services/common/database/query_result.h"
#include "services/weather/city.h"

namespace Velora::Services::CitiesDatabase {

using CityIds = std::vector<int64_t>;

class CityIdResult : public Velora::database::IQueryResult<City> {
 public:
  CityIdResult(std::shared_ptr<sqlite3x::connection> connection, std::shared_ptr<const CityIds> ids);

  uint32_t GetCount() override;
  // The same City for the same position. Throws "Precondition failure."
  // without a connection or ids, "Index out of bounds." at or past the
  // count and "Invalid ID." when the row is gone.
  City* GetItem(uint32_t index) override;

 protected:
  // The city of the id, read on the result's connection; null when no
  // row has the id.
  virtual std::unique_ptr<City> Load(sqlite3x::connection& connection, int64_t id) = 0;

 private:
  std::shared_ptr<sqlite3x::connection> connection_;
  std::shared_ptr<const CityIds> ids_;
  std::unordered_map<uint32_t, std::unique_ptr<City>> cache_;
};

// Rows of the cities table, every text of the City filled but its position.
class QueryResult : public CityIdResult {
 public:
  using CityIdResult::CityIdResult;

 protected:
  std::unique_ptr<City> Load(sqlite3x::connection& connection, int64_t id) override;
};

// Countries: each City carries only the country's name, read from the
// countries table or from the cities table, as the ids were found.
class CountryQueryResult : public CityIdResult {
 public:
  CountryQueryResult(std::shared_ptr<sqlite3x::connection> connection, std::shared_ptr<const CityIds> ids,
                     bool fromCountriesTable);

 protected:
  std::unique_ptr<City> Load(sqlite3x::connection& connection, int64_t id) override;

 private:
  bool fromCountriesTable_;
};

}  // namespace Velora::Services::CitiesDatabase
