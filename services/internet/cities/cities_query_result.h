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

#include "foundation/sqlite3x/command.h"
#include "foundation/sqlite3x/connection.h"
#include "foundation/sqlite3x/reader.h"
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
  // The statement that reads the row of the id bound as parameter 1.
  virtual const char16_t* LoadStatement() const = 0;
  // The city of the row that statement read.
  virtual std::unique_ptr<City> FromRow(sqlite3x::reader& row, int64_t id) const = 0;

 private:
  std::shared_ptr<sqlite3x::connection> connection_;
  std::shared_ptr<const CityIds> ids_;
  std::unordered_map<uint32_t, std::unique_ptr<City>> cache_;
  // Prepared at the first read and kept for the others, which a screen asks
  // for one after another; it goes before the connection it was prepared on.
  std::unique_ptr<sqlite3x::command> load_;
};

// Rows of the cities table, every text of the City filled but its position.
class QueryResult : public CityIdResult {
 public:
  using CityIdResult::CityIdResult;

 protected:
  const char16_t* LoadStatement() const override;
  std::unique_ptr<City> FromRow(sqlite3x::reader& row, int64_t id) const override;
};

// Countries: each City carries only the country's name, read from the
// countries table or from the cities table, as the ids were found.
class CountryQueryResult : public CityIdResult {
 public:
  CountryQueryResult(std::shared_ptr<sqlite3x::connection> connection, std::shared_ptr<const CityIds> ids,
                     bool fromCountriesTable);

 protected:
  const char16_t* LoadStatement() const override;
  std::unique_ptr<City> FromRow(sqlite3x::reader& row, int64_t id) const override;

 private:
  bool fromCountriesTable_;
};

}  // namespace Velora::Services::CitiesDatabase
