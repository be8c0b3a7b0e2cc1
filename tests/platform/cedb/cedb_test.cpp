// The CE property databases: the call log as "clog.db" on "\pim.vol", read
// record by record and deleted one at a time, and volumes of cedb/.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/kernel/file_mapping.h"
#include "platform/ce/kernel/handles.h"
#include "platform/ce/last_error.h"
#include "platform/cedb/cedb.h"
#include "platform/phone/call_log_table.h"
#include "tests/support/device_fixture.h"

namespace {

// Start then end, so values[0] holds the start time and values[1] the end time of each record
// read.
constexpr std::array kTimes{kCallLogStartProperty, kCallLogEndProperty};

// Mounts the existing "\PIM.vol" and opens a session before each test; database_ is set only by
// Open and is closed in TearDown when set.
class CallLogDatabaseTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CeMountDBVolEx(&volume_, u"\\PIM.vol", OPEN_EXISTING));
    session_ = CeCreateSession(&volume_);
    ASSERT_NE(session_, INVALID_HANDLE_VALUE);
  }
  void TearDown() override {
    if (database_ != INVALID_HANDLE_VALUE) CloseHandle(database_);
    CloseHandle(session_);
  }

  // Entries go in through the call log table, and the tests read them back from clog.db on the
  // same volume.
  void Add(FILETIME start, FILETIME end) {
    CALLLOGENTRY entry;
    entry.ftStartTime = start;
    entry.ftEndTime = end;
    ASSERT_TRUE(phone::CallLogTable::Current()->Add(entry));
  }

  void Open(DWORD flags) {
    database_ = CeOpenDatabaseInSession(session_, &volume_, u"clog.db", flags);
    ASSERT_NE(database_, INVALID_HANDLE_VALUE);
  }

  // Every record's start and end, read from the first with automatic advance.
  std::vector<std::pair<FILETIME, FILETIME>> Records() {
    std::vector<std::pair<FILETIME, FILETIME>> records;
    // "CLOG.DB" in upper case still opens clog.db, so database names match without regard to case.
    // CEDB_AUTOINCREMENT moves to the next record after each read, and a read returning 0 at the
    // end stops the loop.
    HANDLE database = CeOpenDatabaseInSession(session_, &volume_, u"CLOG.DB", CEDB_AUTOINCREMENT);
    std::vector<pim::CEPROPVAL> values;
    // Seeking fails on an empty database, so an empty log gives an empty vector.
    if (CeSeekDatabaseEx(database, CEDB_SEEK_BEGINNING, 0, nullptr) != 0) {
      while (CeReadRecordPropsEx(database, kTimes, &values) != 0) {
        records.emplace_back(std::get<FILETIME>(values[0].value), std::get<FILETIME>(values[1].value));
      }
    }
    CloseHandle(database);
    return records;
  }

  CEGUID volume_;
  HANDLE session_ = INVALID_HANDLE_VALUE;
  HANDLE database_ = INVALID_HANDLE_VALUE;
};

TEST_F(CallLogDatabaseTest, RecordsComeInTheCallLogsOrder) {
  Add(100, 110);
  Add(300, 330);
  Add(200, 220);
  // Added as 100, 300, 200 but read as 300, 200, 100: records come by descending start, not in the
  // order added.
  EXPECT_EQ(Records(), (std::vector<std::pair<FILETIME, FILETIME>>{{300, 330}, {200, 220}, {100, 110}}));
}

TEST_F(CallLogDatabaseTest, APropertyTheRecordLacksIsFlaggedNotFound) {
  Add(100, 110);
  Open(0);
  ASSERT_NE(CeSeekDatabaseEx(database_, CEDB_SEEK_BEGINNING, 0, nullptr), 0u);
  // The second id is one no call log record carries.
  const std::array ids{kCallLogEndProperty, pim::CEPROPID{(9u << 16) | pim::CEVT_UI4}};
  std::vector<pim::CEPROPVAL> values;
  const CEOID first = CeReadRecordPropsEx(database_, ids, &values);
  ASSERT_NE(first, 0u);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(std::get<FILETIME>(values[0].value), 110u);
  // A missing property still fills its place in values, flagged CEDB_PROPNOTFOUND, so the vector
  // keeps one entry per id asked for.
  EXPECT_EQ(values[1].flags & pim::CEDB_PROPNOTFOUND, pim::CEDB_PROPNOTFOUND);
  // Opened with flags 0, so a second read returns the same record.
  EXPECT_EQ(CeReadRecordPropsEx(database_, ids, &values), first) << "without automatic advance the record stays";
}

TEST_F(CallLogDatabaseTest, ARecordIsDeletedOnceAndTheReadPassesOverIt) {
  Add(100, 110);
  Add(200, 220);
  Open(CEDB_AUTOINCREMENT);
  ASSERT_NE(CeSeekDatabaseEx(database_, CEDB_SEEK_BEGINNING, 0, nullptr), 0u);
  std::vector<pim::CEPROPVAL> values;
  // The first record read is the one with the latest start, 200.
  const CEOID newest = CeReadRecordPropsEx(database_, kTimes, &values);
  ASSERT_NE(newest, 0u);
  EXPECT_TRUE(CeDeleteRecord(database_, newest));
  // The record is gone, so deleting it again fails with ERROR_FILE_NOT_FOUND.
  EXPECT_FALSE(CeDeleteRecord(database_, newest));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ASSERT_NE(CeSeekDatabaseEx(database_, CEDB_SEEK_BEGINNING, 0, nullptr), 0u);
  // After seeking back, only the record starting at 100 remains, and the read after it fails with
  // ERROR_NO_MORE_ITEMS.
  EXPECT_NE(CeReadRecordPropsEx(database_, kTimes, &values), 0u);
  EXPECT_EQ(std::get<FILETIME>(values[0].value), 100u) << "the deleted record is passed over";
  EXPECT_EQ(CeReadRecordPropsEx(database_, kTimes, &values), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
}

TEST_F(CallLogDatabaseTest, AnEmptyLogHasNoFirstRecord) {
  Open(CEDB_AUTOINCREMENT);
  // Seeking to the beginning of an empty database answers 0.
  EXPECT_EQ(CeSeekDatabaseEx(database_, CEDB_SEEK_BEGINNING, 0, nullptr), 0u);
}

// One volume case: mounts is the expected mount result, and error the last error expected from the
// failed mount or, when it mounts, from opening the database on it.
struct OpenCase {
  const char* label;
  const char16_t* volume;
  DWORD creation;
  const char16_t* database;
  bool mounts;
  DWORD error;
  // What is at music.vol's place before the mount: nothing, a file of
  // text, or a folder.
  enum class Before { kNothing, kText, kFolder } before = Before::kNothing;
};

class VolumeTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(VolumeTest, OnlyThePimVolumeHoldsTheCallLogAndAFailedMountSaysWhy) {
  // "\Storage\music.vol" is looked for here, under the device root's cedb folder.
  const std::filesystem::path music = device_.path() / "cedb" / "Storage" / "music.vol";
  if (GetParam().before == OpenCase::Before::kFolder) std::filesystem::create_directories(music);
  if (GetParam().before == OpenCase::Before::kText) {
    std::filesystem::create_directories(music.parent_path());
    // A file of 4096 bytes of text exists at the volume's place but holds no database.
    std::ofstream(music) << std::string(4096, 'x');
  }
  CEGUID volume;
  const bool mounted = CeMountDBVolEx(&volume, GetParam().volume, GetParam().creation) != FALSE;
  ASSERT_EQ(mounted, GetParam().mounts);
  if (!mounted) {
    EXPECT_EQ(GetLastError(), GetParam().error);
    return;
  }
  HANDLE session = CeCreateSession(&volume);
  HANDLE database = CeOpenDatabaseInSession(session, &volume, GetParam().database, 0);
  // In each mounting case the database open fails: the PIM volume has no contacts.db and a new
  // volume holds no clog.db.
  EXPECT_EQ(database, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), GetParam().error);
  CloseHandle(session);
}

// Each case's label becomes the test's name.
INSTANTIATE_TEST_SUITE_P(
    Volumes, VolumeTest,
    ::testing::Values(
        OpenCase{
            "AnotherDatabaseOfThePimVolume", u"\\pim.vol", OPEN_EXISTING, u"contacts.db", true, ERROR_FILE_NOT_FOUND},
        OpenCase{"AMissingVolume", u"\\Storage\\music.vol", OPEN_EXISTING, u"clog.db", false, ERROR_FILE_NOT_FOUND},
        OpenCase{
            "ANewVolumeHoldsNothing", u"\\Storage\\music.vol", OPEN_ALWAYS, u"clog.db", true, ERROR_FILE_NOT_FOUND},
        OpenCase{"AVolumeOutsideTheRoot", u"\\..\\..\\x.vol", OPEN_ALWAYS, u"clog.db", false, ERROR_INVALID_PARAMETER},
        OpenCase{"NoName", u"\\", OPEN_ALWAYS, u"clog.db", false, ERROR_INVALID_PARAMETER},
        // Only a file that holds no database is said to be damaged.
        OpenCase{"AFileOfText",
                 u"\\Storage\\music.vol",
                 OPEN_EXISTING,
                 u"clog.db",
                 false,
                 ERROR_BADDB,
                 OpenCase::Before::kText},
        OpenCase{"AFolderInItsPlace",
                 u"\\Storage\\music.vol",
                 OPEN_ALWAYS,
                 u"clog.db",
                 false,
                 ERROR_ACCESS_DENIED,
                 OpenCase::Before::kFolder}),
    [](const auto& info) { return std::string(info.param.label); });

// Mounting with OPEN_ALWAYS creates the volume as a regular file under cedb in a fresh device
// root.
TEST(CedbVolumeFile, ANewVolumeIsAFileUnderCedb) {
  velora::testing::TempDeviceRoot device;
  CEGUID volume;
  ASSERT_TRUE(CeMountDBVolEx(&volume, u"\\Storage\\music.vol", OPEN_ALWAYS));
  EXPECT_TRUE(std::filesystem::is_regular_file(device.path() / "cedb" / "Storage" / "music.vol"));
}

}  // namespace
