// A contacts list's first screen on a phone of 100,000 contacts: Select of a
// range of file-as names sorted by them, its count and raw count, and the
// file-as name, mobile number and favourite flag of the fifteen rows shown,
// against hand-written SQLite statements that give the same answer from the
// same pim.db: at most 1.5 ×. Goals of their own: that first screen at most
// 5 ms, every contact sorted at most 30 ms, a look-up by phone number at
// most 1 ms.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

#include "bench/bench_device_root.h"
#include "bench/ratio_reporter.h"
#include "platform/pim/pim_store.h"
#include "platform/pim/store_functions.h"
#include "services/contacts/contact_property_table.h"
#include "services/contacts/poom_database.h"
#include "services/contacts/poom_query_result.h"
#include "services/contacts/poom_sort_by.h"
#include "services/contacts/poom_where_condition.h"
#include "tools/velora-device/contact_generator.h"

namespace {

using namespace Velora::services::contacts;
using Velora::database::Operator;

constexpr int kContacts = 100'000;

// One device root with the contacts for the whole run, and the store open.
class BenchContacts {
 public:
  BenchContacts() {
    // Opened first: it registers the favourite flag the contacts carry.
    PoomDatabase::Instance();
    pim::PimStore::Current()->AddItems(
        pim::olFolderContacts,
        velora::device::GeneratedContacts(kContacts, ContactPropertyTable()[ZeqFavorite].poomId));
    sqlite3_open_v2((root_.path() / "pim.db").c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
    pim::RegisterStoreFunctions(db_);
  }
  ~BenchContacts() {
    sqlite3_close(db_);
    PoomDatabase::DestroyInstance();
  }
  sqlite3* db() const { return db_; }

 private:
  velora::bench::BenchDeviceRoot root_;
  sqlite3* db_ = nullptr;
};

BenchContacts& Contacts() {
  static BenchContacts contacts;
  return contacts;
}

void ReadFirstScreen(benchmark::State& state, bool restricted) {
  Contacts();
  PoomDatabase* store = PoomDatabase::Instance();
  for (auto _ : state) {
    PoomWhereCondition from, to;
    from.SetCondition(u"FileAs", Operator::GTE, Velora::string(u"Sm"));
    to.SetCondition(u"FileAs", Operator::LT, Velora::string(u"Sn"));
    from.Join(Velora::database::BooleanOperator::And, &to);
    PoomSortBy sort;
    sort.SORTBY(u"FileAs", Velora::database::SortDirection::Ascending);
    const auto result = store->Select(restricted ? &from : nullptr, &sort);
    benchmark::DoNotOptimize(result->GetCount());
    benchmark::DoNotOptimize(static_cast<PoomQueryResult&>(*result).GetRawCount());
    for (uint32_t i = 0; i < result->GetCount(); ++i) {
      PoomContact* contact = result->GetItem(i);
      benchmark::DoNotOptimize(contact->GetFileAs());
      benchmark::DoNotOptimize(contact->GetMobileTelephoneNumber());
      benchmark::DoNotOptimize(contact->IsZeqFavoriteScript());
    }
  }
}

void FirstScreenOfARange(benchmark::State& state) { ReadFirstScreen(state, true); }
void FirstScreenOfEveryContact(benchmark::State& state) { ReadFirstScreen(state, false); }

// The same answer written by hand: the count, then the fifteen rows with
// their three values in one statement each.
void HandWrittenFirstScreen(benchmark::State& state) {
  sqlite3* db = Contacts().db();
  const std::string fileAs = std::to_string(ContactPropertyTable()[FileAs].poomId);
  const std::string mobile = std::to_string(ContactPropertyTable()[MobileTelephoneNumber].poomId);
  const std::string favorite = std::to_string(ContactPropertyTable()[ZeqFavorite].poomId);
  const std::string range =
      "p.id = " + fileAs + " AND p.value COLLATE CASELESS >= 'Sm' AND p.value COLLATE CASELESS < 'Sn'";
  sqlite3_stmt* count = nullptr;
  sqlite3_stmt* rows = nullptr;
  sqlite3_prepare_v2(db, ("SELECT count(*) FROM props p WHERE " + range).c_str(), -1, &count, nullptr);
  sqlite3_prepare_v2(db,
                     ("SELECT p.oid, p.value, (SELECT value FROM props WHERE oid = p.oid AND id = " + mobile +
                      "), (SELECT value FROM props WHERE oid = p.oid AND id = " + favorite + ") FROM props p WHERE " +
                      range + " ORDER BY p.value COLLATE CASELESS, p.oid LIMIT 15")
                         .c_str(),
                     -1,
                     &rows,
                     nullptr);
  for (auto _ : state) {
    sqlite3_step(count);
    benchmark::DoNotOptimize(sqlite3_column_int(count, 0));
    sqlite3_reset(count);
    while (sqlite3_step(rows) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text16(rows, 1));
      benchmark::DoNotOptimize(sqlite3_column_text16(rows, 2));
      benchmark::DoNotOptimize(sqlite3_column_int(rows, 3));
    }
    sqlite3_reset(rows);
  }
  sqlite3_finalize(count);
  sqlite3_finalize(rows);
}

void FindMatchingContactByNumber(benchmark::State& state) {
  Contacts();
  PoomDatabase* store = PoomDatabase::Instance();
  // The mobile number of a contact half-way up the identifiers.
  Velora::string number = u"+1 425 0000000";
  for (int32_t oid = kContacts / 2; oid < kContacts; ++oid) {
    const auto mobile = store->GetContactByOid(oid)->GetMobileTelephoneNumber();
    if (mobile.set) {
      number = mobile.value;
      break;
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(store->FindMatchingContact(number));
}

BENCHMARK(FirstScreenOfARange)->Unit(benchmark::kMicrosecond);
BENCHMARK(HandWrittenFirstScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(FirstScreenOfEveryContact)->Unit(benchmark::kMicrosecond);
BENCHMARK(FindMatchingContactByNumber)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return velora::bench::RunWithRatios(
      argc,
      argv,
      {{"first screen of a range / hand-written SQL", "FirstScreenOfARange", "HandWrittenFirstScreen", 1.5}},
      {{"first screen of a range", "FirstScreenOfARange", 5000},
       {"first screen of every contact sorted", "FirstScreenOfEveryContact", 30000},
       {"FindMatchingContact", "FindMatchingContactByNumber", 1000}});
}
