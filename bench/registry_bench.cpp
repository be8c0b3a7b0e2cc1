// The registry's DWORD read and write against the same point query and update
// done straight on SQLite, on the same file. The read should cost no more than
// twice the raw query, and a write that is flushed no more than twice a plain
// write. Listing a key of 100,000 values by index should cost no more than
// twice one SELECT over the same rows, and RegQueryInfoKey on it at most 50 us,
// also after a write to another key (a write to the key itself makes it count
// the key again: measured, no goal).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_device_root.h"
#include "bench/ratio_reporter.h"
#include "platform/ce/registry/registry.h"

namespace {

constexpr char16_t kKey[] = u"Software\\Zeq\\Velora";
constexpr char16_t kLargeKey[] = u"Software\\Zeq\\Large";
constexpr int kLargeValues = 100'000;

// One device root for the whole run, with the value in place.
class BenchDevice {
 public:
  BenchDevice() {
    RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"Volume", 3);
    RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key_);
  }
  ~BenchDevice() { RegCloseKey(key_); }
  HKEY key() const { return key_; }
  std::filesystem::path database() const { return root_.path() / "registry.db"; }

 private:
  velora::bench::BenchDeviceRoot root_;
  HKEY key_ = nullptr;
};

BenchDevice& Device() {
  static BenchDevice device;
  return device;
}

// The same connection settings as the registry's, and the same row.
class RawDatabase {
 public:
  RawDatabase() {
    sqlite3_open_v2(Device().database().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_prepare_v3(db_,
                       "SELECT type, data FROM vals WHERE key = ?1 AND name = ?2",
                       -1,
                       SQLITE_PREPARE_PERSISTENT,
                       &read_,
                       nullptr);
    sqlite3_prepare_v3(db_,
                       "UPDATE vals SET type = 4, data = ?3 WHERE key = ?1 AND name = ?2",
                       -1,
                       SQLITE_PREPARE_PERSISTENT,
                       &write_,
                       nullptr);
    sqlite3_stmt* id = nullptr;
    sqlite3_prepare_v2(db_, "SELECT id FROM keys WHERE name = 'Velora'", -1, &id, nullptr);
    sqlite3_step(id);
    keyId_ = sqlite3_column_int64(id, 0);
    sqlite3_finalize(id);
  }
  ~RawDatabase() {
    sqlite3_finalize(read_);
    sqlite3_finalize(write_);
    sqlite3_close(db_);
  }
  uint32_t Read() {
    sqlite3_bind_int64(read_, 1, keyId_);
    sqlite3_bind_text(read_, 2, "Volume", -1, SQLITE_STATIC);
    uint32_t value = 0;
    if (sqlite3_step(read_) == SQLITE_ROW) std::memcpy(&value, sqlite3_column_blob(read_, 1), sizeof value);
    sqlite3_reset(read_);
    return value;
  }
  void Write(uint32_t value) {
    sqlite3_bind_int64(write_, 1, keyId_);
    sqlite3_bind_text(write_, 2, "Volume", -1, SQLITE_STATIC);
    sqlite3_bind_blob(write_, 3, &value, sizeof value, SQLITE_TRANSIENT);
    sqlite3_step(write_);
    sqlite3_reset(write_);
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* read_ = nullptr;
  sqlite3_stmt* write_ = nullptr;
  int64_t keyId_ = 0;
};

void RegistryReadDword(benchmark::State& state) {
  const HKEY key = Device().key();
  for (auto _ : state) {
    DWORD value = 0;
    benchmark::DoNotOptimize(RegistryGetDWORD(key, nullptr, u"Volume", &value));
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(RegistryReadDword);

void RawSqliteRead(benchmark::State& state) {
  Device();
  RawDatabase raw;
  for (auto _ : state) benchmark::DoNotOptimize(raw.Read());
}
BENCHMARK(RawSqliteRead);

void RegistryWriteDword(benchmark::State& state) {
  const HKEY key = Device().key();
  DWORD value = 0;
  for (auto _ : state) benchmark::DoNotOptimize(RegistrySetDWORD(key, nullptr, u"Volume", ++value));
}
BENCHMARK(RegistryWriteDword);

// A settings write as the registry key wrapper makes it: set, then flush.
void RegistryWriteAndFlushDword(benchmark::State& state) {
  const HKEY key = Device().key();
  DWORD value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(RegistrySetDWORD(key, nullptr, u"Volume", ++value));
    benchmark::DoNotOptimize(RegFlushKey(key));
  }
}
BENCHMARK(RegistryWriteAndFlushDword);

void RawSqliteWrite(benchmark::State& state) {
  Device();
  RawDatabase raw;
  uint32_t value = 0;
  for (auto _ : state) raw.Write(++value);
}
BENCHMARK(RawSqliteWrite);

// The large key, written once, and its id.
HKEY LargeKey() {
  static const HKEY key = [] {
    Device();
    HKEY made = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, kLargeKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr);
    for (int i = 0; i < kLargeValues; ++i) {
      char16_t name[16];
      for (int digit = 5, n = i; digit >= 0; --digit, n /= 10) name[digit] = static_cast<char16_t>(u'0' + n % 10);
      name[6] = 0;
      const DWORD data = static_cast<DWORD>(i);
      RegSetValueExW(made, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    }
    return made;
  }();
  return key;
}

void RegistryListLargeKey(benchmark::State& state) {
  const HKEY key = LargeKey();
  for (auto _ : state) {
    char16_t name[16];
    DWORD value = 0, index = 0;
    for (;; ++index) {
      DWORD nameSize = 16, type = 0, size = sizeof value;
      if (RegEnumValueW(key, index, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS) {
        break;
      }
    }
    if (index != kLargeValues) state.SkipWithError("short listing");
  }
}
BENCHMARK(RegistryListLargeKey)->Unit(benchmark::kMillisecond);

void RawSqliteListLargeKey(benchmark::State& state) {
  LargeKey();
  sqlite3* db = nullptr;
  sqlite3_open_v2(Device().database().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_stmt* list = nullptr;
  sqlite3_prepare_v3(db,
                     "SELECT name, type, data FROM vals WHERE key = (SELECT id FROM keys WHERE name = 'Large') "
                     "ORDER BY name",
                     -1,
                     SQLITE_PREPARE_PERSISTENT,
                     &list,
                     nullptr);
  for (auto _ : state) {
    int rows = 0;
    while (sqlite3_step(list) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text16(list, 0));
      benchmark::DoNotOptimize(sqlite3_column_int64(list, 1));
      benchmark::DoNotOptimize(sqlite3_column_blob(list, 2));
      ++rows;
    }
    sqlite3_reset(list);
    if (rows != kLargeValues) state.SkipWithError("short listing");
  }
  sqlite3_finalize(list);
  sqlite3_close(db);
}
BENCHMARK(RawSqliteListLargeKey)->Unit(benchmark::kMillisecond);

void RegistryQueryInfoLargeKey(benchmark::State& state) {
  const HKEY key = LargeKey();
  for (auto _ : state) {
    DWORD values = 0, longestName = 0, largest = 0;
    RegQueryInfoKeyW(
        key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, &longestName, &largest, nullptr, nullptr);
    if (values != kLargeValues) state.SkipWithError("wrong count");
  }
}
BENCHMARK(RegistryQueryInfoLargeKey)->Unit(benchmark::kMicrosecond);

// The first RegQueryInfoKey after a write to another key, which leaves the
// large key's counts good, and after a write to the large key itself, which
// has to count it again.
void QueryInfoAfterWriting(benchmark::State& state, bool toTheLargeKey) {
  const HKEY key = LargeKey();
  DWORD written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The large key's first value is rewritten, so that its count stays.
    if (toTheLargeKey) {
      RegistrySetDWORD(key, nullptr, u"000000", ++written);
    } else {
      RegistrySetDWORD(Device().key(), nullptr, u"Volume", ++written);
    }
    state.ResumeTiming();
    DWORD values = 0;
    RegQueryInfoKeyW(
        key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr, nullptr);
    if (values != kLargeValues) state.SkipWithError("wrong count");
  }
}
void RegistryQueryInfoLargeKeyAfterAWriteElsewhere(benchmark::State& state) { QueryInfoAfterWriting(state, false); }
BENCHMARK(RegistryQueryInfoLargeKeyAfterAWriteElsewhere)->Unit(benchmark::kMicrosecond);
void RegistryQueryInfoLargeKeyAfterAWriteToIt(benchmark::State& state) { QueryInfoAfterWriting(state, true); }
BENCHMARK(RegistryQueryInfoLargeKeyAfterAWriteToIt)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return velora::bench::RunWithRatios(
      argc,
      argv,
      {{"registry read / raw SQLite", "RegistryReadDword", "RawSqliteRead", 2.0},
       {"registry write / raw SQLite", "RegistryWriteDword", "RawSqliteWrite", 0},
       {"registry set and flush / set", "RegistryWriteAndFlushDword", "RegistryWriteDword", 2.0},
       {"list 100,000 values by index / one SELECT", "RegistryListLargeKey", "RawSqliteListLargeKey", 2.0}},
      {{"key info at 100,000 values", "RegistryQueryInfoLargeKey", 50},
       {"key info, after a write to another key", "RegistryQueryInfoLargeKeyAfterAWriteElsewhere", 50},
       {"key info, after a write to the key", "RegistryQueryInfoLargeKeyAfterAWriteToIt", 0}});
}
