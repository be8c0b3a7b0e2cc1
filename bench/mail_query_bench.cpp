// A messages list on a phone of 50,000 text messages: a live Select of those
// received since a day (all of them, and half of them), newest first,
// against hand-written SQLite that returns the same rows with the same ten
// values from the same messages.db: at most 1.5 ×. The condition is the
// mail store's, tested on each row in memory, while the statement's WHERE
// skips the rows it does not want, so the fewer rows a query keeps, the
// more the two differ. A selected message holds only its identifier and
// reads its values from the store at its first use, so the statement that
// returns just the rows' ids, in the same order, is printed beside it
// without a goal: the least any list of those rows could cost. A goal of
// its own: the first screen, the sender, subject and time of the ten rows a
// list shows first, read from a result just selected (each message fetched
// from the store on first use), at most 10 ms.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_device_root.h"
#include "bench/ratio_reporter.h"
#include "platform/mapi/message_stores.h"
#include "platform/mapi/messages_db.h"
#include "services/messaging/mail_database.h"

namespace {

using Velora::database::MailDatabase;
using Velora::database::MailSortBy;
using Velora::database::MailWhereCondition;
using Velora::database::Operator;
using Velora::database::SortDirection;

constexpr int kMessages = 50'000;
constexpr int kFirstScreen = 10;
// 2024-01-01 00:00 UTC; a message every three minutes from then on.
constexpr int64_t kFirstTime = 133485408000000000;
constexpr int64_t kThreeMinutes = 1800000000;
constexpr int64_t kDay = 864000000000;
// The first day, and half-way through: the messages of that day and after
// are selected.
constexpr int kAllDays = 0;
constexpr int kHalfDays = 52;

// One device root with the messages for the whole run.
class BenchMessages {
 public:
  BenchMessages() {
    mapi::AddMessageStore(u"SMS");
    auto db = mapi::OpenMessages();
    db->Execute("BEGIN");
    auto insert = db->Prepare(
        "INSERT INTO messages(store, folder, message_class, sender_name, sender_address, subject, delivery_time,"
        " flags) VALUES (1, 1, 'IPM.SMStext', ?1, ?2, ?3, ?4, ?5)");
    for (int i = 0; i < kMessages; ++i) {
      ce::sqlite::StatementUse use(insert);
      const std::string sender = "Sender " + std::to_string(i % 200);
      insert.Bind(1, std::u16string(sender.begin(), sender.end()));
      insert.Bind(2, u"+49301" + std::u16string(std::to_string(i % 200).begin(), std::to_string(i % 200).end()));
      const std::string subject = "Message number " + std::to_string(i);
      insert.Bind(3, std::u16string(subject.begin(), subject.end()));
      insert.Bind(4, kFirstTime + i * kThreeMinutes);
      insert.Bind(5, int64_t{i % 2});
      insert.Step();
    }
    db->Execute("COMMIT");
    sqlite3_open_v2((root_.path() / "messages.db").c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
  }
  ~BenchMessages() { sqlite3_close(db_); }
  sqlite3* db() const { return db_; }

 private:
  velora::bench::BenchDeviceRoot root_;
  sqlite3* db_ = nullptr;
};

BenchMessages& Messages() {
  static BenchMessages messages;
  return messages;
}

boost::intrusive_ptr<Velora::database::IQueryResult<Velora::database::MailMessage>> SelectSince(MailDatabase& database,
                                                                                                int day) {
  MailWhereCondition where;
  where.SetCondition(u"DeliveryTime", Operator::GTE, boost::gregorian::date(2024, 1, 1) + boost::gregorian::days(day));
  MailSortBy sortBy;
  sortBy.SORTBY(u"DeliveryTime", SortDirection::Descending);
  return database.Select(&where, &sortBy);
}

void LiveSelect(benchmark::State& state) {
  Messages();
  MailDatabase database(u"SMS", nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(SelectSince(database, static_cast<int>(state.range(0)))->GetCount());
}

// The same rows and values by hand: one statement, each row's ten values
// taken out.
void HandWrittenSelect(benchmark::State& state) {
  sqlite3* db = Messages().db();
  sqlite3_stmt* rows = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT id, sender_name, sender_address, subject, delivery_time,"
                     " COALESCE(length(mime), length(body), length(html), 2 * length(subject), 0),"
                     " length(sender_name) + length(sender_address), message_class, flags, status"
                     " FROM messages WHERE store = 1 AND folder = 1 AND delivery_time >= ?1"
                     " ORDER BY delivery_time DESC, id DESC",
                     -1,
                     &rows,
                     nullptr);
  sqlite3_bind_int64(rows, 1, kFirstTime + state.range(0) * kDay);
  for (auto _ : state) {
    int count = 0;
    while (sqlite3_step(rows) == SQLITE_ROW) {
      for (const int text : {1, 2, 3, 7}) {
        const auto* units = static_cast<const char16_t*>(sqlite3_column_text16(rows, text));
        benchmark::DoNotOptimize(std::u16string(units, sqlite3_column_bytes16(rows, text) / 2));
      }
      for (const int number : {0, 4, 5, 6, 8, 9}) benchmark::DoNotOptimize(sqlite3_column_int64(rows, number));
      ++count;
    }
    sqlite3_reset(rows);
    benchmark::DoNotOptimize(count);
  }
  sqlite3_finalize(rows);
}

// The same rows by hand with only what a selected message holds at once.
void HandWrittenIds(benchmark::State& state) {
  sqlite3* db = Messages().db();
  sqlite3_stmt* rows = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT id FROM messages WHERE store = 1 AND folder = 1 AND delivery_time >= ?1"
                     " ORDER BY delivery_time DESC, id DESC",
                     -1,
                     &rows,
                     nullptr);
  sqlite3_bind_int64(rows, 1, kFirstTime + state.range(0) * kDay);
  for (auto _ : state) {
    std::vector<int64_t> ids;
    while (sqlite3_step(rows) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(rows, 0));
    sqlite3_reset(rows);
    benchmark::DoNotOptimize(ids.data());
  }
  sqlite3_finalize(rows);
}

void FirstScreen(benchmark::State& state) {
  Messages();
  MailDatabase database(u"SMS", nullptr);
  boost::intrusive_ptr<Velora::database::IQueryResult<Velora::database::MailMessage>> result;
  for (auto _ : state) {
    state.PauseTiming();
    result = nullptr;
    result = SelectSince(database, kAllDays);
    state.ResumeTiming();
    for (uint32_t i = 0; i < kFirstScreen; ++i) {
      auto* message = result->GetItem(i);
      benchmark::DoNotOptimize(message->GetSender());
      benchmark::DoNotOptimize(message->GetSubject());
      benchmark::DoNotOptimize(message->GetTimeReceived());
    }
  }
}

BENCHMARK(LiveSelect)->Arg(kAllDays)->Arg(kHalfDays)->Unit(benchmark::kMillisecond);
BENCHMARK(HandWrittenSelect)->Arg(kAllDays)->Arg(kHalfDays)->Unit(benchmark::kMillisecond);
BENCHMARK(HandWrittenIds)->Arg(kAllDays)->Arg(kHalfDays)->Unit(benchmark::kMillisecond);
// Each round selects anew outside the timing, so a fixed count keeps the run
// short: the library would otherwise repeat the untimed Select until the
// timed part alone filled its minimum time.
BENCHMARK(FirstScreen)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Both ways must answer the same rows, or the comparison means nothing.
  for (const int day : {kAllDays, kHalfDays}) {
    Messages();
    MailDatabase database(u"SMS", nullptr);
    const uint32_t selected = SelectSince(database, day)->GetCount();
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(Messages().db(),
                       "SELECT count(*) FROM messages WHERE store = 1 AND folder = 1 AND delivery_time >= ?1",
                       -1,
                       &count,
                       nullptr);
    sqlite3_bind_int64(count, 1, kFirstTime + day * kDay);
    sqlite3_step(count);
    const int expected = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    if (selected != static_cast<uint32_t>(expected)) {
      std::fprintf(stderr, "the Select found %u messages, the statement %d\n", selected, expected);
      return 1;
    }
  }
  return velora::bench::RunWithRatios(
      argc,
      argv,
      {{"every message: live Select / hand-written SQL", "LiveSelect/0", "HandWrittenSelect/0", 1.5},
       {"half the messages: live Select / hand-written SQL", "LiveSelect/52", "HandWrittenSelect/52", 1.5},
       {"every message: live Select / hand-written ids", "LiveSelect/0", "HandWrittenIds/0", 0},
       {"half the messages: live Select / hand-written ids", "LiveSelect/52", "HandWrittenIds/52", 0}},
      {{"first screen of the messages list", "FirstScreen/iterations:100", 10000}});
}
