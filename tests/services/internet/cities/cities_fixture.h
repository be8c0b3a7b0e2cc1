// A cities database on the test's own device root: one of the two sample
// files, or one a test writes itself, opened as start-up opens it. The slot
// of the shared connection is emptied after each test.
#pragma once

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/io/registry_key.h"
#include "foundation/sqlite3x/connection.h"
#include "foundation/strings/bstring.h"
#include "platform/ce/files/paths.h"
#include "platform/ce/text.h"
#include "services/common/database/query_result.h"
#include "services/internet/cities/cities_connection.h"
#include "services/internet/cities/cities_database.h"
#include "services/internet/cities/city_query.h"
#include "tests/support/device_fixture.h"

namespace velora::testing {

using Velora::database::Operator;
using Velora::Services::CitiesDatabase::CitiesConnection;
using Velora::Services::CitiesDatabase::CitiesDatabase;
using Velora::Services::CitiesDatabase::City;
using Velora::Services::CitiesDatabase::CityCondition;
using Velora::Services::CitiesDatabase::CityLimit;
using Velora::Services::CitiesDatabase::CitySortBy;
using Velora::Services::CitiesDatabase::LikePrefix;

// The sample's countries in the device's order.
inline const std::vector<std::u16string> kSampleCountries = {
    u"Brazil", u"Canada", u"Côte d'Ivoire", u"Germany", u"Italy", u"Switzerland", u"United Kingdom", u"United States"};

enum class SampleVariant { kCitiesOnly, kWithCountries };

inline std::filesystem::path SampleDatabase(SampleVariant variant) {
  const std::filesystem::path sample = std::filesystem::path(VELORA_BIN_DIR) / ".." / "sample";
  return variant == SampleVariant::kCitiesOnly ? sample / "device/fs/Program Files/Velora/zeq/databases/cities.db"
                                               : sample / "cities-with-countries.db";
}

inline std::string VariantName(const ::testing::TestParamInfo<SampleVariant>& info) {
  return info.param == SampleVariant::kCitiesOnly ? "CitiesOnly" : "WithCountries";
}

// A test name made of a case's description.
template <class Info>
std::string CaseName(const Info& info) {
  std::string name = info.param.what;
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// Every item's texts, in order; `country` picks the country name.
template <class Result>
std::vector<std::u16string> Names(Result& result, bool country = false) {
  std::vector<std::u16string> names;
  for (uint32_t i = 0; i < result.GetCount(); ++i) {
    const City* city = result.GetItem(i);
    names.emplace_back(country ? city->country.view() : city->cityName.view());
  }
  return names;
}

// The search of all cities with the pattern as it is: name or country LIKE
// it, in id order, at most `limit` rows.
inline boost::intrusive_ptr<Velora::database::IQueryResult<City>> SelectNameOrCountry(CitiesDatabase& db,
                                                                                      const Velora::string& pattern,
                                                                                      const char16_t* limit) {
  auto country = std::make_shared<CityCondition>();
  country->SetCondition(u"country", Operator::Like, pattern);
  CityCondition name;
  name.SetCondition(u"cityName", Operator::Like, pattern);
  name.Or(country);
  CitySortBy sort;
  sort.SORTBY(u"id");
  CityLimit rows;
  rows.Set(limit);
  return db.Select(&name, &sort, &rows);
}

// The weather service's search of all cities: name or country begins with
// the text.
inline boost::intrusive_ptr<Velora::database::IQueryResult<City>> SearchAllCities(CitiesDatabase& db,
                                                                                  const Velora::string& text,
                                                                                  const char16_t* limit) {
  return SelectNameOrCountry(db, LikePrefix(text), limit);
}

class CitiesTest : public DeviceTest {
 protected:
  // Where the program looks for the file.
  static std::filesystem::path File() { return *ce::MapPath(u"\\Program Files\\Velora\\zeq\\databases\\cities.db"); }

  static void Install(const std::filesystem::path& source) {
    std::filesystem::create_directories(File().parent_path());
    std::filesystem::copy_file(source, File(), std::filesystem::copy_options::overwrite_existing);
  }

  // A writable connection on the file, made when missing, for a test's own rows.
  static void Write(const std::vector<const char16_t*>& statements) {
    std::filesystem::create_directories(File().parent_path());
    sqlite3x::connection db;
    db.open(ce::Utf8ToUtf16(File().string()).c_str());
    for (const char16_t* sql : statements) db.execute_non_query(sql);
  }

  static void SetFocus(const char16_t* country) {
    RegistryKey(HKEY_CURRENT_USER, u"Software\\Zeq\\Velora").WriteString(u"Weather_Focus", country);
  }
  static void SetDword(const char16_t* name, uint32_t value) {
    RegistryKey(HKEY_CURRENT_USER, u"Software\\Zeq\\Velora").WriteDword(name, value);
  }

  ~CitiesTest() override { Velora::Services::CitiesDatabase::ReleaseCitiesConnection(); }
};

// The same tests on the file without and with a countries table.
class SampleCitiesTest : public CitiesTest, public ::testing::WithParamInterface<SampleVariant> {
 protected:
  SampleCitiesTest() { Install(SampleDatabase(GetParam())); }
};

}  // namespace velora::testing
