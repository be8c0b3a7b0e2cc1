// A database on read-only media, in each state its last writer can leave it:
// what is stored is read, commits still in the log included, and a write
// fails as write protection without changing a byte. A change its writer
// left cut short is never read as if it had been made, and a writer that
// works on the same files elsewhere changes nothing under a reader.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "platform/ce/errors.h"
#include "platform/ce/sqlite_connection.h"
#include "tests/support/device_fixture.h"
#include "tests/support/forked_holder.h"
#include "tests/support/hot_journal.h"
#include "tests/support/read_only_view.h"

namespace read_only_media_test {

namespace fs = std::filesystem;

struct LeftCase {
  const char* name;
  // Leaves `file` holding rows 1 and 2, as its last writer would.
  std::function<void(const fs::path& file)> leave;
};

// Rows 1 and 2 written, with the log kept from the database file: a second
// connection holds the log open and checkpoints are off.
void WriteTwoRows(ce::sqlite::Connection& db) {
  ASSERT_EQ(db.Execute("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE t(x);"
                       "INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)"),
            SQLITE_OK);
}

// The files of `file` as they are while its writer is still open, copied
// beside it under `file`'s name in `to`: what a writer that was ended leaves.
void CopyOpenFiles(const fs::path& file, const fs::path& to) {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    fs::path from = file;
    from += suffix;
    if (fs::exists(from)) fs::copy_file(from, to / (file.filename().string() + suffix));
  }
}

// Rows 1 and 2 committed in rollback mode, the journal kept between
// transactions with its header zeroed (PERSIST).
void WriteTwoRowsKeepingTheJournal(ce::sqlite::Connection& db) {
  ASSERT_EQ(
      db.Execute("PRAGMA journal_mode=PERSIST; CREATE TABLE t(x); INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)"),
      SQLITE_OK);
}

std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

void PrintTo(const LeftCase& left, std::ostream* out) { *out << left.name; }

class ReadOnlyMediaTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<LeftCase> {};

TEST_P(ReadOnlyMediaTest, StoredRowsAreReadAndAWriteIsRefusedAsWriteProtection) {
  const fs::path folder = device_.path() / "left";
  fs::create_directory(folder);
  GetParam().leave(folder / "store.db");
  const std::map<std::string, std::string> before = Contents(folder);
  const velora::testing::ReadOnlyView view(folder);
  if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";

  for (const auto access : {ce::sqlite::Connection::Access::kReadWrite, ce::sqlite::Connection::Access::kReadOnly}) {
    ce::sqlite::Connection db(view.path() / "store.db", access);
    ASSERT_TRUE(db.ok()) << "error " << db.openError();
    EXPECT_TRUE(db.onReadOnlyMedia());
    ce::sqlite::Statement sum = db.Prepare("SELECT count(*), sum(x) FROM t");
    ASSERT_EQ(sum.Step(), SQLITE_ROW);
    EXPECT_EQ(sum.ColumnInt(0), 2);
    EXPECT_EQ(sum.ColumnInt(1), 3);
    sum = ce::sqlite::Statement();
    EXPECT_EQ(db.Execute("INSERT INTO t VALUES (3)") & 0xFF, SQLITE_READONLY);
    EXPECT_EQ(db.LastError(ERROR_GEN_FAILURE), static_cast<DWORD>(ERROR_WRITE_PROTECT));
  }
  EXPECT_EQ(Contents(folder), before) << "nothing was written or made";
}

INSTANTIATE_TEST_SUITE_P(LeftBy, ReadOnlyMediaTest,
                         ::testing::Values(
                             // Closed: the log folded into the database and removed.
                             LeftCase{"AWriterThatClosed",
                                      [](const fs::path& file) {
                                        ce::sqlite::Connection db(file);
                                        WriteTwoRows(db);
                                      }},
                             // Ended with both rows still in the log, its index beside it.
                             LeftCase{"AWriterEndedWithRowsInTheLog",
                                      [](const fs::path& file) {
                                        const fs::path live = file.parent_path().parent_path() / "live";
                                        fs::create_directory(live);
                                        ce::sqlite::Connection db(live / file.filename());
                                        WriteTwoRows(db);
                                        CopyOpenFiles(live / file.filename(), file.parent_path());
                                      }},
                             // Closed in rollback mode with the journal it keeps.
                             LeftCase{"AWriterThatKeepsItsJournal",
                                      [](const fs::path& file) {
                                        ce::sqlite::Connection db(file);
                                        WriteTwoRowsKeepingTheJournal(db);
                                      }},
                             // Ended after a checkpoint that emptied the log.
                             LeftCase{"AWriterEndedWithAnEmptyLog",
                                      [](const fs::path& file) {
                                        const fs::path live = file.parent_path().parent_path() / "live";
                                        fs::create_directory(live);
                                        ce::sqlite::Connection db(live / file.filename());
                                        WriteTwoRows(db);
                                        ASSERT_EQ(db.Execute("PRAGMA wal_checkpoint(TRUNCATE)"), SQLITE_OK);
                                        CopyOpenFiles(live / file.filename(), file.parent_path());
                                      }}),
                         [](const ::testing::TestParamInfo<LeftCase>& info) { return std::string(info.param.name); });

// Rows 1 and 2 stored in rollback mode, with a journal beside them that a
// writer of them left: read as stored while it is not hot, else the open
// fails saying the change cannot be taken back.
struct JournalCase {
  const char* name;
  // Leaves the journal beside `file`; answers the writer that is to stay
  // open while the file is read, if one is.
  std::function<std::unique_ptr<ce::sqlite::Connection>(const fs::path& file)> leave;
  DWORD openError;  // ERROR_SUCCESS: the rows are read
};

void PrintTo(const JournalCase& journal, std::ostream* out) { *out << journal.name; }

class ReadOnlyMediaJournalTest : public velora::testing::DeviceTest,
                                 public ::testing::WithParamInterface<JournalCase> {};

TEST_P(ReadOnlyMediaJournalTest, AChangeCutShortIsNeverReadAsMade) {
  const fs::path folder = device_.path() / "left";
  fs::create_directory(folder);
  {
    ce::sqlite::Connection db(folder / "store.db");
    ASSERT_EQ(
        db.Execute("PRAGMA journal_mode=DELETE; CREATE TABLE t(x); INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)"),
        SQLITE_OK);
  }
  const std::unique_ptr<ce::sqlite::Connection> writer = GetParam().leave(folder / "store.db");
  ASSERT_TRUE(fs::exists(folder / "store.db-journal"));
  const std::map<std::string, std::string> before = Contents(folder);
  const velora::testing::ReadOnlyView view(folder);
  if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";

  for (const auto access : {ce::sqlite::Connection::Access::kReadWrite, ce::sqlite::Connection::Access::kReadOnly}) {
    ce::sqlite::Connection db(view.path() / "store.db", access);
    EXPECT_EQ(db.openError(), GetParam().openError);
    if (!db.ok()) continue;
    ce::sqlite::Statement sum = db.Prepare("SELECT count(*), sum(x) FROM t");
    ASSERT_EQ(sum.Step(), SQLITE_ROW);
    EXPECT_EQ(sum.ColumnInt(0), 2);
    EXPECT_EQ(sum.ColumnInt(1), 3);
  }
  EXPECT_EQ(Contents(folder), before) << "nothing was written or made";
}

INSTANTIATE_TEST_SUITE_P(
    LeftBy, ReadOnlyMediaJournalTest,
    ::testing::Values(
        // Killed in a transaction that had written its change into the file.
        JournalCase{"AWriterKilledMidTransaction",
                    [](const fs::path& file) {
                      EXPECT_TRUE(velora::testing::LeaveHotJournal(file, "DELETE FROM t"));
                      return std::unique_ptr<ce::sqlite::Connection>();
                    },
                    static_cast<DWORD>(ERROR_RECOVERY_FAILURE)},
        // Still in its transaction: its RESERVED lock says the journal is
        // live, and the file holds what was committed.
        JournalCase{"AWriterStillInItsTransaction",
                    [](const fs::path& file) {
                      auto db = std::make_unique<ce::sqlite::Connection>(file);
                      EXPECT_EQ(db->Execute("BEGIN IMMEDIATE; DELETE FROM t"), SQLITE_OK);
                      return db;
                    },
                    static_cast<DWORD>(ERROR_SUCCESS)},
        // Closed in PERSIST mode after a transaction it rolled back: the
        // journal's header is zeroed.
        JournalCase{"AWriterThatRolledBackKeepingItsJournal",
                    [](const fs::path& file) {
                      ce::sqlite::Connection db(file);
                      EXPECT_EQ(db.Execute("PRAGMA journal_mode=PERSIST; BEGIN; DELETE FROM t; ROLLBACK"), SQLITE_OK);
                      return std::unique_ptr<ce::sqlite::Connection>();
                    },
                    static_cast<DWORD>(ERROR_SUCCESS)}),
    [](const ::testing::TestParamInfo<JournalCase>& info) { return std::string(info.param.name); });

// A writer that works on the same files through a writable path while a
// database with no log is read as immutable: its commits stay in the log it
// leaves, where the reader after it finds them, and the file the reader
// reads is not changed under it.
class ReadOnlyMediaWriterElsewhereTest : public velora::testing::DeviceTest {};

TEST_F(ReadOnlyMediaWriterElsewhereTest, AWriterLeavesItsLogWhileAnImmutableReaderReads) {
  const fs::path folder = device_.path() / "left";
  fs::create_directory(folder);
  {
    ce::sqlite::Connection db(folder / "store.db");
    WriteTwoRows(db);
  }
  ASSERT_FALSE(fs::exists(folder / "store.db-wal")) << "the writer folded its log in as it closed";
  const velora::testing::ReadOnlyView view(folder);
  if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
  const auto file = [&] { return Contents(folder)["store.db"]; };
  const std::string stored = file();

  ce::sqlite::Connection reader(view.path() / "store.db");
  ASSERT_TRUE(reader.ok()) << "error " << reader.openError();
  {
    ce::sqlite::Connection writer(folder / "store.db");
    ASSERT_EQ(writer.Execute("INSERT INTO t VALUES (3)"), SQLITE_OK);
  }
  EXPECT_EQ(file(), stored) << "the file was changed under the reader";
  ce::sqlite::Statement sum = reader.Prepare("SELECT count(*), sum(x) FROM t");
  ASSERT_EQ(sum.Step(), SQLITE_ROW);
  EXPECT_EQ(sum.ColumnInt(0), 2);
  sum = ce::sqlite::Statement();
  reader = ce::sqlite::Connection();

  ce::sqlite::Connection after(view.path() / "store.db");
  ASSERT_TRUE(after.ok()) << "error " << after.openError();
  ce::sqlite::Statement all = after.Prepare("SELECT count(*), sum(x) FROM t");
  ASSERT_EQ(all.Step(), SQLITE_ROW);
  EXPECT_EQ(all.ColumnInt(0), 3);
  EXPECT_EQ(all.ColumnInt(1), 6);
}

// The first copy of the header of a log's index, at the start of its file,
// as a reader sees it while a writer is between the header's two copies.
constexpr std::streamoff kIndexHeaderCopy = 48;

std::string ReadHeaderCopy(const fs::path& index) {
  std::string copy(kIndexHeaderCopy, '\0');
  std::ifstream(index, std::ios::binary).read(copy.data(), kIndexHeaderCopy);
  return copy;
}

void WriteHeaderCopy(const fs::path& index, const std::string& copy) {
  std::fstream file(index, std::ios::binary | std::ios::in | std::ios::out);
  file.write(copy.data(), static_cast<std::streamsize>(copy.size()));
}

// A read through the read-only view that meets the log's index half written
// by a writer elsewhere, with no writer holding it by then, waits for the
// index to settle instead of failing as if it had tried to write.
TEST_F(ReadOnlyMediaWriterElsewhereTest, AReadMeetingTheLogsIndexMidChangeGoesOnOnceItSettles) {
  const fs::path folder = device_.path() / "left";
  fs::create_directory(folder);
  {
    ce::sqlite::Connection db(folder / "store.db");
    WriteTwoRows(db);
  }
  const velora::testing::ForkedHolder writer([&]() -> std::optional<std::string> {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((folder / "store.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0; INSERT INTO t VALUES (3)", nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
      return std::nullopt;
    }
    return "open";
  });
  ASSERT_EQ(writer.report(), "open");
  const velora::testing::ReadOnlyView view(folder);
  if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
  ce::sqlite::Connection reader(view.path() / "store.db");
  ASSERT_TRUE(reader.ok()) << "error " << reader.openError();

  const fs::path index = folder / "store.db-shm";
  const std::string settled = ReadHeaderCopy(index);
  std::string midChange = settled;
  midChange[16] = static_cast<char>(midChange[16] ^ 1);  // the count of frames in the log
  WriteHeaderCopy(index, midChange);
  std::future<int64_t> counted = std::async(std::launch::async, [&]() -> int64_t {
    ce::sqlite::Statement count = reader.Prepare("SELECT count(*) FROM t");
    const int rc = count.Step();
    return rc == SQLITE_ROW ? count.ColumnInt(0) : -rc;
  });
  // Time for the read to meet the header as it is; one that has not yet
  // looked by then finds it settled, which proves nothing but fails nothing.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  WriteHeaderCopy(index, settled);
  EXPECT_EQ(counted.get(), 3);
}

// A database that is not there is not made: the media says why.
TEST(ReadOnlyMediaMissingTest, AMissingDatabaseIsNotMadeAndTheMediaIsTheReason) {
  velora::testing::TempDeviceRoot root;
  const velora::testing::ReadOnlyView view(root.path());
  if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
  const ce::sqlite::Connection db(view.path() / "absent.db");
  EXPECT_FALSE(db.ok());
  EXPECT_EQ(db.openError(), static_cast<DWORD>(ERROR_WRITE_PROTECT));
  EXPECT_FALSE(fs::exists(root.path() / "absent.db"));
}

}  // namespace read_only_media_test
