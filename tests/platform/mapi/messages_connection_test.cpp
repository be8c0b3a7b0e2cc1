// A thread keeps its connection to messages.db between reads: it still sees
// what another process commits meanwhile, and a messages file removed and
// made again at the same path is the new one, not the removed one kept open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/mapi/message_stores.h"
#include "platform/mapi/messages_db.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"

namespace {

class MessagesConnectionTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override { ASSERT_EQ(mapi::AddMessageStore(u"SMS"), mapi::StoreChange::kDone); }

  static int64_t Messages(ce::sqlite::Connection& db) {
    auto count = db.Prepare("SELECT count(*) FROM messages");
    EXPECT_EQ(count.Step(), SQLITE_ROW);
    return count.ColumnInt(0);
  }
};

TEST_F(MessagesConnectionTest, AKeptConnectionSeesAnotherProcesssDelivery) {
  const auto db = mapi::OpenMessages();
  ASSERT_TRUE(db);
  ASSERT_EQ(Messages(*db), 0);
  const auto sms = velora::testing::RunProgram(
      velora::testing::DeviceToolCommand(device_.path(), {"sms", "deliver", "+4930123", "Hello"}));
  ASSERT_EQ(sms.exitCode, 0);
  const auto again = mapi::OpenMessages();
  EXPECT_EQ(again, db) << "kept between reads";
  EXPECT_EQ(Messages(*again), 1);
}

TEST_F(MessagesConnectionTest, AFileMadeAgainAtTheSamePathIsOpenedAnew) {
  const auto removed = mapi::OpenMessages();
  ASSERT_TRUE(removed);
  const std::filesystem::path file = mapi::MessagesFile();
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
  ASSERT_EQ(mapi::AddMessageStore(u"Work"), mapi::StoreChange::kDone);

  // What this process wrote is in the file on disk, as a connection of its
  // own finds it.
  ce::sqlite::Connection fresh(file);
  auto stores = fresh.Prepare("SELECT display_name FROM message_stores");
  ASSERT_EQ(stores.Step(), SQLITE_ROW);
  EXPECT_EQ(stores.ColumnText16(0), u"Work");
  EXPECT_NE(stores.Step(), SQLITE_ROW);
}

}  // namespace
