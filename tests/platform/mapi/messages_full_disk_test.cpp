// messages.db on a full disk: opening it fails with the full disk named
// (ERROR_DISK_FULL), not a bare E_FAIL, and what it held is there once room
// returns.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/last_error.h"
#include "platform/mapi/mapi.h"
#include "platform/mapi/message_stores.h"
#include "platform/mapi/messages_db.h"
#include "tests/support/device_fixture.h"
#include "tests/support/small_filesystem.h"

namespace {

class MessagesFullDiskTest : public velora::testing::DeviceTest {};

TEST_F(MessagesFullDiskTest, OpeningTheStoresOnAFullDiskSaysTheDiskIsFull) {
  const std::filesystem::path root = device_.path() / "small";
  velora::testing::SmallFilesystem disk(root, 2 * 1024 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small filesystem needs root";
  ce::SetDeviceRoot(root);
  ASSERT_EQ(mapi::AddMessageStore(u"SMS"), mapi::StoreChange::kDone);
  // This thread lets go of messages.db, as a program that ends does.
  ce::SetDeviceRoot(device_.path() / "elsewhere");
  ASSERT_FALSE(mapi::OpenMessages());
  disk.Fill();

  ce::SetDeviceRoot(root);
  ASSERT_EQ(MAPIInitialize(), S_OK);
  std::unique_ptr<MapiSession> session;
  ASSERT_EQ(MAPILogonEx(session), S_OK);
  std::unique_ptr<MapiStoresTable> table;
  EXPECT_EQ(session->GetMsgStoresTable(table), HRESULT_FROM_WIN32(ERROR_DISK_FULL));
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(mapi::AddMessageStore(u"Work"), mapi::StoreChange::kFailed);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));

  disk.Free();
  ASSERT_EQ(session->GetMsgStoresTable(table), S_OK);
  mapi::MessageStoreRow row;
  ASSERT_EQ(table->QueryRow(row), S_OK);
  EXPECT_EQ(row.displayName, u"SMS");
  EXPECT_EQ(table->QueryRow(row), S_FALSE);
  MAPIUninitialize();
}

}  // namespace
