/*
 * Tests registry change notifications end to end. Each test registers a watch on a key or on one
 * value, through ce::RegistryWatch or the platform callback API, then writes or deletes registry
 * data. It then waits on a ChangeCollector or its own promise and checks the kind, order, data,
 * sequence and delivering thread of the reports. Many tests write a final Sentinel value and wait
 * for its report, relying on reports arriving in write order so that every earlier report has come
 * by then. The cross-process fixtures run a separate writer program on the same device directory
 * and read its SQLite database to check how the change log is pruned.
 */
#include "platform/ce/registry/registry_notify.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <future>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/ce/debug_output.h"
#include "tests/support/change_collector.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"
#include "tests/support/test_deadline.h"

namespace {

using ce::registry::ChangeKind;
using velora::testing::ChangeCollector;
using velora::testing::DeviceTest;
using namespace std::chrono_literals;

// Written in mixed case; one test writes it in lower case to check that the watch still matches
// while the report keeps the case the key was created with.
constexpr char16_t kKey[] = u"Software\\Zeq\\Velora";

// Data of any other size, such as the empty data of a deletion, yields 0 instead of reading past
// the buffer.
DWORD ReadDword(const std::vector<uint8_t>& data) {
  DWORD value = 0;
  if (data.size() == sizeof value) std::memcpy(&value, data.data(), sizeof value);
  return value;
}

class RegistryNotifyTest : public DeviceTest {
 protected:
  // A null value watches the key itself rather than one value. EXPECT is used because gtest's
  // ASSERT cannot be used in a function returning a value, so on failure this returns a null
  // handle and the test carries on.
  HREGNOTIFY Watch(const char16_t* value, ChangeCollector& collector, const char16_t* key = kKey) {
    HREGNOTIFY handle = nullptr;
    EXPECT_EQ(ce::RegistryWatch(HKEY_CURRENT_USER, key, value, collector.Callback(), &handle), S_OK);
    return handle;
  }
};

TEST_F(RegistryNotifyTest, WatchOnMissingValueReportsItsCreationWithTheNewData) {
  ChangeCollector collector;
  HREGNOTIFY watch = Watch(u"Foo", collector);
  // Key and value name differ in case from the watch, and the key does not exist yet, so this
  // write also creates it.
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, u"software\\zeq\\velora", u"FOO", 7), S_OK);

  const auto reports = collector.WaitFor(1);
  ASSERT_EQ(reports.size(), 1u);
  const auto& change = reports[0].change;
  EXPECT_EQ(change.kind, ChangeKind::ValueSet);
  EXPECT_EQ(change.keyPath, u"software\\zeq\\velora") << "the key keeps the case of its creation";
  EXPECT_EQ(change.valueName, u"FOO");
  EXPECT_EQ(change.type, REG_DWORD);
  EXPECT_EQ(ReadDword(change.data), 7u);
  EXPECT_NE(reports[0].thread, std::this_thread::get_id()) << "reports come on a platform thread";
  EXPECT_EQ(RegistryCloseNotification(watch), S_OK);
}

TEST_F(RegistryNotifyTest, KeyWatchSeesTheKeyCreatedAndValuesDirectlyUnderIt) {
  ChangeCollector collector;
  HREGNOTIFY watch = Watch(nullptr, collector);
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"A", 1), S_OK);
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, u"Software\\Zeq\\Velora\\Sub", u"B", 2), S_OK);  // not under it
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, u"Software\\Zeq", u"C", 3), S_OK);               // not under it
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  // Deleted under a lower-case name, yet the report checked below must carry the stored name A.
  ASSERT_EQ(RegDeleteValueW(key, u"a"), ERROR_SUCCESS);
  RegCloseKey(key);
  // Written last: once its report is in, any report of the writes above has come.
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"Sentinel", 1), S_OK);

  const auto reports = collector.WaitForValue(u"Sentinel");
  // Traced: the first write creates Velora (KeyCreated) and sets A, then A is deleted, then
  // Sentinel is set, giving four reports, while the Sub and Zeq writes add none.
  ASSERT_EQ(reports.size(), 4u) << "sub-keys and parent keys are not reported";
  EXPECT_EQ(reports[0].change.kind, ChangeKind::KeyCreated);
  EXPECT_EQ(reports[1].change.kind, ChangeKind::ValueSet);
  EXPECT_EQ(reports[1].change.valueName, u"A");
  EXPECT_EQ(reports[2].change.kind, ChangeKind::ValueDeleted);
  EXPECT_EQ(reports[2].change.valueName, u"A");
  EXPECT_EQ(reports[3].change.valueName, u"Sentinel");
  RegistryCloseNotification(watch);
}

TEST_F(RegistryNotifyTest, EqualWritesAreReportedEachTime) {
  ChangeCollector collector;
  HREGNOTIFY watch = Watch(u"Touch", collector);
  // Three writes of the same data in a row; none may be dropped as unchanged.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"Touch", 1), S_OK);
  EXPECT_EQ(collector.WaitFor(3).size(), 3u);
  RegistryCloseNotification(watch);
}

TEST_F(RegistryNotifyTest, ValuesSetTogetherAreEachReportedInTheirOrder) {
  ChangeCollector collector;
  HREGNOTIFY watch = Watch(nullptr, collector);
  const DWORD number = 15;
  const std::u16string text = u"Velora";
  const uint8_t bytes[] = {1, 2, 3};
  // One batch call writes three values of different types and also creates the key. The string
  // size includes the terminator: six characters plus one, times two bytes, is 14 bytes.
  const ce::RegistryValue values[] = {
      {u"Number", REG_DWORD, {reinterpret_cast<const uint8_t*>(&number), sizeof number}},
      {u"Text", REG_SZ, {reinterpret_cast<const uint8_t*>(text.c_str()), (text.size() + 1) * sizeof(char16_t)}},
      {u"Bytes", REG_BINARY, bytes},
  };
  ASSERT_EQ(ce::RegistrySetValues(HKEY_CURRENT_USER, kKey, values), S_OK);
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"Sentinel", 1), S_OK);

  const auto reports = collector.WaitForValue(u"Sentinel");
  // One KeyCreated, three ValueSet reports in array order and the Sentinel make five.
  ASSERT_EQ(reports.size(), 5u);
  EXPECT_EQ(reports[0].change.kind, ChangeKind::KeyCreated);
  for (size_t i = 0; i < std::size(values); ++i) {
    const auto& change = reports[i + 1].change;
    EXPECT_EQ(change.kind, ChangeKind::ValueSet) << i;
    EXPECT_EQ(change.valueName, values[i].name) << i;
    EXPECT_EQ(change.type, values[i].type) << i;
    // The reported bytes must equal exactly the bytes written, terminator included for the string.
    EXPECT_EQ(change.data, std::vector<uint8_t>(values[i].data.begin(), values[i].data.end())) << i;
  }
  RegistryCloseNotification(watch);
}

TEST_F(RegistryNotifyTest, DeletingTheKeyReportsItsValuesThenTheKey) {
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"V", 1), S_OK);
  ChangeCollector valueWatch, keyWatch;
  // V exists before both watches, so neither sees its creation; deleting the parent Software\Zeq
  // then removes Velora and V with it.
  HREGNOTIFY w1 = Watch(u"V", valueWatch);
  HREGNOTIFY w2 = Watch(nullptr, keyWatch);
  ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Zeq"), ERROR_SUCCESS);

  const auto values = valueWatch.WaitFor(1);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].change.kind, ChangeKind::ValueDeleted);
  // The key watch must see the value go before the key itself.
  const auto keys = keyWatch.WaitFor(2);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].change.kind, ChangeKind::ValueDeleted);
  EXPECT_EQ(keys[1].change.kind, ChangeKind::KeyDeleted);
  RegistryCloseNotification(w1);
  RegistryCloseNotification(w2);
}

TEST_F(RegistryNotifyTest, WritesFromManyThreadsArriveOnceEachInWriteOrder) {
  constexpr int kThreads = 8;
  constexpr DWORD kWrites = 50;
  ChangeCollector collector;
  HREGNOTIFY watch = Watch(nullptr, collector);
  // This first write creates the key, so reports 0 and 1 are KeyCreated and start, which the loop
  // below skips by starting at index 2.
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"start", 0), S_OK);
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([t] {
      // Each thread writes 1 through 50 to its own name, writer0 to writer7, so the threads'
      // writes interleave but each name's values rise by one.
      const std::u16string name = u"writer" + std::u16string(1, static_cast<char16_t>(u'0' + t));
      for (DWORD i = 1; i <= kWrites; ++i) RegistrySetDWORD(HKEY_CURRENT_USER, kKey, name.c_str(), i);
    });
  }
  for (auto& w : writers) w.join();

  // 2 + 8 × 50 = 402 reports.
  const auto reports = collector.WaitFor(2 + kThreads * kWrites);
  ASSERT_EQ(reports.size(), 2u + kThreads * kWrites);
  std::map<std::u16string, DWORD> last;
  int64_t previous = 0;
  for (size_t i = 2; i < reports.size(); ++i) {
    const auto& change = reports[i].change;
    // Sequence numbers must strictly rise over all reports; the map's default of 0 makes each
    // name's first expected value 1.
    EXPECT_GT(change.sequence, previous);
    previous = change.sequence;
    EXPECT_EQ(ReadDword(change.data), last[change.valueName] + 1) << "each writer's values arrive in its order";
    last[change.valueName] = ReadDword(change.data);
  }
  RegistryCloseNotification(watch);
}

TEST_F(RegistryNotifyTest, CallbackMayWriteAndAddAndCloseWatches) {
  ChangeCollector second;
  std::promise<HREGNOTIFY> added;
  std::atomic<int> calls{0};
  HREGNOTIFY first = nullptr;
  ASSERT_EQ(ce::RegistryWatch(
                HKEY_CURRENT_USER,
                kKey,
                u"Ping",
                [&](HREGNOTIFY self, const ce::registry::Change&) {
                  ++calls;
                  HREGNOTIFY other = nullptr;
                  // Watching, writing and closing the calling watch all happen inside the
                  // callback; if any of them blocked, the promise would never be set and the wait
                  // below would time out.
                  ce::RegistryWatch(HKEY_CURRENT_USER, kKey, u"Pong", second.Callback(), &other);
                  RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"Pong", 1);
                  EXPECT_EQ(RegistryCloseNotification(self), S_OK) << "closing itself does not wait for itself";
                  // Passes the new watch's handle out so the test can close it at the end.
                  added.set_value(other);
                },
                &first),
            S_OK);
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"Ping", 1), S_OK);
  auto future = added.get_future();
  ASSERT_EQ(future.wait_for(velora::testing::TestDeadline()), std::future_status::ready);
  // The Pong write made inside the callback reaches the watch added there.
  EXPECT_EQ(second.WaitFor(1).size(), 1u);
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"Ping", 2), S_OK);
  // Written after Ping and reported on the same thread: once Pong's report is
  // in, a call for Ping would have come.
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"Pong", 2), S_OK);
  const auto pongs = second.WaitFor(2);
  EXPECT_EQ(calls.load(), 1) << "a closed watch is not called again";
  ASSERT_EQ(pongs.size(), 2u);
  EXPECT_EQ(ReadDword(pongs[1].change.data), 2u) << "the report waited for is the one written after Ping";
  // The first watch already closed itself inside its callback, so a second close finds no such
  // handle.
  EXPECT_EQ(RegistryCloseNotification(first), HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE));
  RegistryCloseNotification(future.get());
}

TEST_F(RegistryNotifyTest, ClosingWaitsForTheCallbackInFlight) {
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> running{false};
  std::atomic<int> calls{0};
  HREGNOTIFY watch = nullptr;
  ASSERT_EQ(ce::RegistryWatch(
                HKEY_CURRENT_USER,
                kKey,
                u"Slow",
                [&](HREGNOTIFY, const ce::registry::Change&) {
                  // Only the first call blocks; later calls just count, so a call after close
                  // shows up as a count above one.
                  if (++calls > 1) return;
                  running = true;
                  entered.set_value();
                  // Holds the notifier thread inside the callback until the test releases it.
                  released.wait();
                  running = false;
                },
                &watch),
            S_OK);
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"Slow", 1), S_OK);
  ASSERT_EQ(entered.get_future().wait_for(velora::testing::TestDeadline()), std::future_status::ready);

  // Closed from another thread, because close is expected to block while the callback runs and
  // this thread must stay free to release it.
  auto closing = std::async(std::launch::async, [&] {
    const HRESULT hr = RegistryCloseNotification(watch);
    EXPECT_FALSE(running.load()) << "close returned while the callback still ran";
    return hr;
  });
  // After 100 ms close must still be pending, since the callback is still held.
  EXPECT_EQ(closing.wait_for(100ms), std::future_status::timeout);
  release.set_value();
  EXPECT_EQ(closing.get(), S_OK);
  ChangeCollector sentinel;
  // Registered after the close, so its report marks the point by which a late Slow call would
  // already have come.
  HREGNOTIFY sentinelWatch = Watch(u"Sentinel", sentinel);
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"Slow", 2), S_OK);
  // Written after Slow and reported on the same thread: once the sentinel's
  // report is in, a call for Slow would have come.
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"Sentinel", 1), S_OK);
  ASSERT_EQ(sentinel.WaitFor(1).size(), 1u);
  EXPECT_EQ(calls.load(), 1);
  RegistryCloseNotification(sentinelWatch);
}

TEST_F(RegistryNotifyTest, ThrowingCallbackIsReportedAndDeliveryGoesOn) {
  // Captures debug output so the message logged for the throwing callback can be checked.
  ce::DebugOutputCapture capture(true);
  ChangeCollector collector;
  HREGNOTIFY throwing = nullptr;
  ASSERT_EQ(ce::RegistryWatch(
                HKEY_CURRENT_USER,
                kKey,
                u"Bad",
                [](HREGNOTIFY, const ce::registry::Change&) { throw std::runtime_error("listener broke"); },
                &throwing),
            S_OK);
  // A second watch on the same value shows that the exception does not stop delivery to other
  // watches or of later writes.
  HREGNOTIFY healthy = Watch(u"Bad", collector);
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"Bad", 1), S_OK);
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"Bad", 2), S_OK);
  EXPECT_EQ(collector.WaitFor(2).size(), 2u);
  EXPECT_NE(capture.Text().find(u"Registry watch callback failed: listener broke\n"), std::u16string::npos);
  RegistryCloseNotification(throwing);
  RegistryCloseNotification(healthy);
}

// Shared by the test thread and the callback, which gets it through userData; done wakes the test
// whenever a call is recorded.
struct CeCallbackResult {
  std::mutex mutex;  // everything below, written by the notifier's thread
  std::condition_variable done;
  std::vector<std::pair<bool, DWORD>> calls;  // data present, value
  void* userData = nullptr;
  HREGNOTIFY handle = nullptr;
};

// Has the platform callback's signature. It records whether data came, the DWORD value, the handle
// and the user data, all under the mutex, and then wakes any waiters.
void RecordCall(HREGNOTIFY handle, void* userData, const BYTE* data, DWORD size) {
  auto* result = static_cast<CeCallbackResult*>(userData);
  std::lock_guard lock(result->mutex);
  DWORD value = 0;
  // A null data pointer marks a deletion; data that is not DWORD-sized is recorded as 0.
  if (data != nullptr && size == sizeof value) std::memcpy(&value, data, size);
  result->calls.emplace_back(data != nullptr, value);
  result->userData = userData;
  result->handle = handle;
  result->done.notify_all();
}

TEST_F(RegistryNotifyTest, PlatformCallbackGetsItsHandleUserDataAndNewData) {
  CeCallbackResult result;
  HREGNOTIFY handle = nullptr;
  // No condition is given, so every change to Volume is reported.
  ASSERT_EQ(RegistryNotifyCallback(HKEY_CURRENT_USER, kKey, u"Volume", RecordCall, &result, nullptr, &handle), S_OK);
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"Volume", 42), S_OK);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteValueW(key, u"Volume"), ERROR_SUCCESS);
  RegCloseKey(key);

  std::unique_lock lock(result.mutex);
  // Waits with a predicate under the lock, so calls recorded before the wait began are not missed.
  ASSERT_TRUE(result.done.wait_for(lock, velora::testing::TestDeadline(), [&] { return result.calls.size() == 2; }));
  EXPECT_EQ(result.calls[0], std::make_pair(true, DWORD{42}));
  EXPECT_EQ(result.calls[1], std::make_pair(false, DWORD{0})) << "a deletion carries no data";
  EXPECT_EQ(result.userData, &result);
  EXPECT_EQ(result.handle, handle);
  // Unlocked before closing, since close waits for a running callback, and a callback blocked on
  // this mutex could not finish.
  lock.unlock();
  EXPECT_EQ(RegistryCloseNotification(handle), S_OK);
}

TEST_F(RegistryNotifyTest, ConditionsAreRefused) {
  HREGNOTIFY handle = nullptr;
  // Only a non-null condition pointer is needed here; it points at the handle variable, not at a
  // real condition.
  const auto* condition = reinterpret_cast<const NOTIFICATIONCONDITION*>(&handle);
  EXPECT_EQ(RegistryNotifyCallback(HKEY_CURRENT_USER, kKey, u"X", RecordCall, nullptr, condition, &handle), E_NOTIMPL);
}

// Another process's writes wake a notifier that sleeps: every one is reported,
// in write order, also after the log was checkpointed and truncated.
class RegistryNotifyAcrossProcessesTest : public RegistryNotifyTest {
 protected:
  // Runs the writer program on this device's directory with a count of last. The tests expect it
  // to write Count values 1 through last, and a non-zero exit fails the test with its error
  // output.
  void WriteCountsInAnotherProcess(int last) {
    const auto result = velora::testing::RunProgram({velora::testing::ProgramPath("test-registry-writer"),
                                                     device_.path().string(),
                                                     "--count",
                                                     std::to_string(last)});
    ASSERT_EQ(result.exitCode, 0) << result.err;
  }

  // Forces a SQLite WAL checkpoint in TRUNCATE mode through a separate connection, then checks
  // that the WAL file is empty before the next writes.
  void TruncateTheLog() {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((device_.path() / "registry.db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(std::filesystem::file_size(device_.path() / "registry.db-wal"), 0u);
  }

  // Decodes each report's DWORD in arrival order so it can be compared with an expected list.
  static std::vector<DWORD> Counts(const std::vector<ChangeCollector::Report>& reports) {
    std::vector<DWORD> counts;
    for (const auto& report : reports) counts.push_back(ReadDword(report.change.data));
    return counts;
  }

  // Inclusive range; for example, OneTo(3) is {1, 2, 3}, and the result is empty when last is
  // below first.
  static std::vector<DWORD> OneTo(DWORD last, DWORD first = 1) {
    std::vector<DWORD> counts;
    for (DWORD i = first; i <= last; ++i) counts.push_back(i);
    return counts;
  }
};

TEST_F(RegistryNotifyAcrossProcessesTest, EveryWriteOfAnotherProcessIsReportedInOrder) {
  ChangeCollector collector;
  // Under this key and value the writer program's counts are expected.
  const HREGNOTIFY watch = Watch(u"Count", collector, u"Software\\Zeq\\Crash");
  WriteCountsInAnotherProcess(200);
  EXPECT_EQ(Counts(collector.WaitFor(200)), OneTo(200));
  RegistryCloseNotification(watch);
}

TEST_F(RegistryNotifyAcrossProcessesTest, WritesAfterTheLogWasTruncatedAreReported) {
  ChangeCollector collector;
  const HREGNOTIFY watch = Watch(u"Count", collector, u"Software\\Zeq\\Crash");
  WriteCountsInAnotherProcess(3);
  ASSERT_EQ(collector.WaitFor(3).size(), 3u);
  TruncateTheLog();
  WriteCountsInAnotherProcess(5);
  // Each run counts from 1 again, so the expected list is 1 to 3 and then 1 to 5, eight reports in
  // all.
  std::vector<DWORD> expected = OneTo(3);
  for (DWORD i : OneTo(5)) expected.push_back(i);
  EXPECT_EQ(Counts(collector.WaitFor(8)), expected);
  RegistryCloseNotification(watch);
}

TEST_F(RegistryNotifyAcrossProcessesTest, AWatcherThatFallsBehindLosesNothing) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  ChangeCollector collector;
  HREGNOTIFY watch = nullptr;
  ASSERT_EQ(ce::RegistryWatch(
                HKEY_CURRENT_USER,
                u"Software\\Zeq\\Crash",
                u"Count",
                [&](HREGNOTIFY, const ce::registry::Change& change) {
                  collector.Add(change);
                  // Every call blocks here until release, so the watcher stays inside the first
                  // report while the second run writes.
                  released.wait();
                },
                &watch),
            S_OK);
  WriteCountsInAnotherProcess(1);
  ASSERT_EQ(collector.WaitFor(1).size(), 1u);
  // Held in the first report while 500 more writes each prune the log.
  WriteCountsInAnotherProcess(500);
  release.set_value();
  std::vector<DWORD> expected = {1};
  // 1 from the first run, then 1 to 500 from the second, gives 501 reports; none may be lost while
  // the log is pruned behind the held watcher.
  for (DWORD i : OneTo(500)) expected.push_back(i);
  EXPECT_EQ(Counts(collector.WaitFor(501)), expected);
  RegistryCloseNotification(watch);
}

class ChangeLogTest : public RegistryNotifyAcrossProcessesTest {
 protected:
  // Counts rows in the changes table through its own connection and returns -1 if opening,
  // preparing or stepping fails.
  int64_t LoggedChanges() {
    sqlite3* db = nullptr;
    int64_t rows = -1;
    if (sqlite3_open((device_.path() / "registry.db").c_str(), &db) == SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM changes", -1, &stmt, nullptr);
      if (sqlite3_step(stmt) == SQLITE_ROW) rows = sqlite3_column_int64(stmt, 0);
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
  }
};

TEST_F(ChangeLogTest, WithoutWatchersEveryWriterKeepsTheLogShort) {
  // Twenty separate writer runs with no watch registered anywhere.
  for (int run = 0; run < 20; ++run) WriteCountsInAnotherProcess(1);
  EXPECT_LE(LoggedChanges(), 1);
}

TEST_F(ChangeLogTest, TheLogWaitsForAStoppedWatcherAndNotForADeadOne) {
  // A second copy of the writer program in watch mode acts as a watcher in another process; its
  // watching line marks that it is ready.
  velora::testing::ChildProcess watcher(
      {velora::testing::ProgramPath("test-registry-writer"), device_.path().string(), "--watch"});
  ASSERT_TRUE(watcher.WaitForOutput("watching\n")) << watcher.Wait().err;
  // Stopped but still alive, so it has not read the changes and the log must keep all 30 of them.
  watcher.Kill(SIGSTOP);
  WriteCountsInAnotherProcess(30);
  EXPECT_GE(LoggedChanges(), 30) << "a live watcher has not read them yet";
  // Killed without any cleanup; the next write must still prune the log rather than wait on this
  // watcher.
  watcher.Kill(SIGKILL);
  watcher.Wait();
  WriteCountsInAnotherProcess(1);
  EXPECT_LE(LoggedChanges(), 1) << "a dead watcher holds nothing";
}

}  // namespace
