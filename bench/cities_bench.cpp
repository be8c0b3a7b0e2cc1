// The cities database's searches as the weather screens type them, on a
// generated file of 100,000 cities in 200 countries: each keystroke ("L" to
// "Londo") searches all cities (limit 15) and the cities of a country of
// 10,000, loading the first 15 cities found. The baseline is SQLite's own
// FTS5 table over the same names with accents folded, asked for the same
// prefix with the same limit and order.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_device_root.h"
#include "foundation/sqlite3x/command.h"
#include "foundation/sqlite3x/connection.h"
#include "foundation/sqlite3x/reader.h"
#include "platform/ce/files/paths.h"
#include "platform/ce/text.h"
#include "services/internet/cities/cities_connection.h"
#include "services/internet/cities/cities_database.h"
#include "services/internet/cities/city_query.h"

namespace {

namespace Cities = Velora::Services::CitiesDatabase;
using Clock = std::chrono::steady_clock;

// With 200 countries and every tenth id placed in the first one, that country holds 10,000 cities
// and the other 199 share the remaining 90,000, about 452 each.
constexpr int kCities = 100'000;
constexpr int kCountries = 200;
// Each search is timed this many rounds and the median is kept; with 30 rounds, MedianMs returns
// the 16th smallest time.
constexpr int kRounds = 30;
// This goal applies to the sum over all keystrokes of the all-cities times divided by the sum of
// the FTS5 times; the in-country searches are not part of this ratio.
constexpr double kRatioGoal = 1.0;
// This goal applies to the slowest single keystroke, taken over both the all-cities and the
// in-country searches.
constexpr double kKeystrokeGoalMs = 2.0;
// Each prefix is searched in turn, so shorter prefixes match far more generated names than longer
// ones; "L" alone matches every start beginning with that letter.
const char16_t* const kKeystrokes[] = {u"L", u"Lo", u"Lon", u"Lond", u"Londo"};

// Syllables of made-up names, accented as European place names are.
const char* const kStarts[] = {"Lon", "Lo",  "La", "Mon", "Mü", "Zü", "São", "Bé", "Düs", "Ca", "Ro", "Ge",
                               "Vil", "Ber", "Ké", "Ñu",  "Sa", "To", "Pa",  "Co", "Lö",  "Le", "Li", "Ma"};
const char* const kMiddles[] = {"don", "de", "ré", "ri", "na", "sel", "ço", "ta", "lé", "ber", "ni", "va", "ô", "bu"};
const char* const kEnds[] = {"", "ville", "dorf", "ton", "burg", "al", "ia", "ez", "ück", "as", "ano", "é"};

// Each entry is drawn with equal chance; the distribution's bounds are inclusive, which is why the
// upper bound is N - 1.
template <size_t N>
const char* Pick(std::mt19937& random, const char* const (&words)[N]) {
  return words[std::uniform_int_distribution<size_t>(0, N - 1)(random)];
}

// A name is one start, one middle and one end, so there are at most 24 × 14 × 12 = 4,032
// spellings, and names repeat across 100,000 cities.
std::string Name(std::mt19937& random) {
  std::string name = Pick(random, kStarts);
  name += Pick(random, kMiddles);
  name += Pick(random, kEnds);
  return name;
}

// Names go straight into the INSERT text as SQL string literals.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The file the program opens, with the indexes that its readers may use,
// and beside it the FTS5 table of the baseline.
void Generate(const std::filesystem::path& file, const std::filesystem::path& fts) {
  std::filesystem::create_directories(file.parent_path());
  // The fixed seed makes every run generate the same countries and cities, so timings from
  // different runs compare the same data.
  std::mt19937 random(41);
  std::vector<std::string> countries;
  // The index suffix keeps all 200 country names distinct even when two draws give the same
  // syllables.
  for (int i = 0; i < kCountries; ++i) countries.push_back(Name(random) + " " + std::to_string(i));
  sqlite3* db = nullptr;
  sqlite3* baseline = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_open(fts.c_str(), &baseline);
  sqlite3_exec(db,
               "PRAGMA encoding = 'UTF-16le'; CREATE TABLE cities(id INTEGER PRIMARY KEY, cityName TEXT, state TEXT,"
               " country TEXT, accuweatherCode TEXT, latitude TEXT, longitude TEXT); BEGIN;",
               nullptr,
               nullptr,
               nullptr);
  sqlite3_exec(baseline,
               "CREATE VIRTUAL TABLE names USING fts5(cityName, tokenize = 'unicode61 remove_diacritics 2'); BEGIN;",
               nullptr,
               nullptr,
               nullptr);
  // The random draws come in a fixed order per city (country, then name, then state), so changing
  // that order changes all generated data.
  for (int id = 1; id <= kCities; ++id) {
    // Every tenth city is of the big country, the rest spread over the others.
    const std::string& country =
        id % 10 == 0 ? countries[0] : countries[1 + std::uniform_int_distribution<int>(0, kCountries - 2)(random)];
    // The name is kept in a variable so that the same text goes to both tables, while the state is
    // a second, independent draw.
    const std::string name = Name(random);
    const std::string row = "INSERT INTO cities VALUES(" + std::to_string(id) + "," + Quoted(name) + "," +
                            Quoted(Name(random)) + "," + Quoted(country) + ",'TST" + std::to_string(id) +
                            "',NULL,NULL);";
    sqlite3_exec(db, row.c_str(), nullptr, nullptr, nullptr);
    // The rowid is set to the city's id, so FTS5 returns the same ids that the program's search
    // sorts by.
    const std::string indexed =
        "INSERT INTO names(rowid, cityName) VALUES(" + std::to_string(id) + "," + Quoted(name) + ");";
    sqlite3_exec(baseline, indexed.c_str(), nullptr, nullptr, nullptr);
  }
  // The indexes are built after COMMIT so the bulk insert does not maintain them row by row.
  // ANALYZE then records statistics that let the planner choose among the three indexes.
  sqlite3_exec(db,
               "COMMIT; CREATE INDEX cities_name ON cities(cityName COLLATE NOCASE);"
               " CREATE INDEX cities_country ON cities(country COLLATE NOCASE);"
               " CREATE INDEX cities_country_name ON cities(country, cityName COLLATE NOCASE); ANALYZE;",
               nullptr,
               nullptr,
               nullptr);
  sqlite3_exec(baseline, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  sqlite3_close(baseline);
}

// The median of the rounds, in milliseconds.
template <class Work>
double MedianMs(Work work) {
  std::vector<double> times;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  // nth_element places at index 15 the value a full sort would put there, which is enough for the
  // median without sorting all 30 times.
  std::nth_element(times.begin(), times.begin() + kRounds / 2, times.end());
  return times[kRounds / 2];
}

template <class Result>
void LoadFirst15(Result& result) {
  // The count caps the loop, so a search that found 3 cities loads items 0 to 2. The loaded items
  // are discarded; only the cost of loading them is measured.
  for (uint32_t i = 0; i < std::min<uint32_t>(15, result.GetCount()); ++i) result.GetItem(i);
}

double SearchAll(Cities::CitiesDatabase& db, const char16_t* text) {
  // The conditions, sort and limit are rebuilt within each timed round, so their construction is
  // part of the measurement; the search is cityName LIKE prefix OR country LIKE prefix.
  return MedianMs([&] {
    auto country = std::make_shared<Cities::CityCondition>();
    country->SetCondition(u"country", Velora::database::Operator::Like, Cities::LikePrefix(text));
    Cities::CityCondition name;
    name.SetCondition(u"cityName", Velora::database::Operator::Like, Cities::LikePrefix(text));
    name.Or(country);
    Cities::CitySortBy sort;
    sort.SORTBY(u"id");
    Cities::CityLimit limit;
    limit.Set(u"15");
    auto result = db.Select(&name, &sort, &limit);
    LoadFirst15(*result);
  });
}

double SearchInCountry(Cities::CitiesDatabase& db, const char16_t* text, const Velora::string& country) {
  return MedianMs([&] {
    auto result = db.SearchCitiesInCountry(text, country);
    LoadFirst15(*result);
  });
}

double SearchFts(sqlite3x::connection& fts, const char16_t* text) {
  // FTS5 reads ^ as anchoring the phrase to the column's first token and * as a prefix query; for
  // "Lon" the text is ^"Lon"*. It is built once, outside the timed rounds.
  const std::u16string match = u"^\"" + std::u16string(text) + u"\"*";
  return MedianMs([&] {
    // The statement is prepared in each round, so its preparation is timed just as the program's
    // query building is.
    sqlite3x::command query(fts, u"SELECT rowid FROM names WHERE names MATCH ? ORDER BY rowid LIMIT 15;");
    query.bind(1, Velora::string(match.c_str(), static_cast<int32_t>(match.size())));
    sqlite3x::reader rows = query.execute_reader();
    while (rows.read()) rows.get_int64(0);
  });
}

}  // namespace

int main() {
  velora::bench::BenchDeviceRoot root;
  const std::filesystem::path file = *ce::MapPath(u"\\Program Files\\Velora\\zeq\\databases\\cities.db");
  const std::filesystem::path fts = root.path() / "fts.db";
  // Both files are generated before either connection opens them.
  Generate(file, fts);
  Cities::CitiesDatabase db;
  db.Open();
  sqlite3x::connection baseline;
  // The sqlite3x connection takes a UTF-16 path, so the filesystem path is converted first.
  baseline.open(ce::Utf8ToUtf16(fts.string()).c_str());
  double ours = 0;
  double theirs = 0;
  double worst = 0;
  Velora::string country;
  {
    // The country of 10,000 cities: the one the tenth ids belong to.
    Cities::CityCondition tenth;
    tenth.SetCondition(u"id", Velora::database::Operator::Equals, 10);
    Cities::CityLimit one;
    one.Set(u"1");
    // Id 10 is a multiple of ten, so its country is countries[0]; reading it back gives the name
    // exactly as stored.
    country = db.Select(&tenth, nullptr, &one)->GetItem(0)->country;
  }
  for (const char16_t* text : kKeystrokes) {
    const double all = SearchAll(db, text);
    const double inCountry = SearchInCountry(db, text, country);
    const double fold = SearchFts(baseline, text);
    std::printf(
        "%-8s all %.3f ms  in country %.3f ms  FTS5 %.3f ms\n", ce::Utf16ToUtf8(text).c_str(), all, inCountry, fold);
    ours += all;
    theirs += fold;
    // FTS5 times are not counted here; only the program's own two searches set the worst
    // keystroke.
    worst = std::max({worst, all, inCountry});
  }
  // Dividing the sums weighs each keystroke by its time, so the slowest prefixes dominate the
  // ratio.
  const double ratio = ours / theirs;
  std::printf("cities prefix search vs FTS5 %6.2f  (goal: at most %.1f) %s\n",
              ratio,
              kRatioGoal,
              ratio <= kRatioGoal ? "met" : "MISSED");
  std::printf("cities keystroke worst ms %.3f (goal: at most %.1f) %s\n",
              worst,
              kKeystrokeGoalMs,
              worst <= kKeystrokeGoalMs ? "met" : "MISSED");
  Cities::ReleaseCitiesConnection();
  // The exit status is 0 whether or not the goals are met; only the printed lines tell.
  return 0;
}
