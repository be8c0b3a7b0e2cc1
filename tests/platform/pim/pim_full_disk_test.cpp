// pim.db on a full disk: the contact store cannot be opened and says that
// the disk is full (HRESULT_FROM_WIN32(ERROR_DISK_FULL)), not a bare E_FAIL;
// its contacts are there once room returns.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/pim/pim_application.h"
#include "platform/pim/pim_item.h"
#include "tests/support/device_fixture.h"
#include "tests/support/small_filesystem.h"

namespace {

class PimFullDiskTest : public velora::testing::DeviceTest {};

TEST_F(PimFullDiskTest, OpeningTheStoreOnAFullDiskSaysTheDiskIsFull) {
  const std::filesystem::path root = device_.path() / "small";
  velora::testing::SmallFilesystem disk(root, 2 * 1024 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small filesystem needs root";
  ce::SetDeviceRoot(root);
  int32_t oid = 0;
  {
    boost::intrusive_ptr<pim::Application> application;
    ASSERT_EQ(pim::Application::Create(&application), S_OK);
    ASSERT_EQ(application->Logon(nullptr), S_OK);
    boost::intrusive_ptr<pim::Item> item;
    ASSERT_EQ(application->CreateItem(pim::olContactItem, &item), S_OK);
    ASSERT_EQ(item->Save(), S_OK);
    oid = item->GetOid();
  }
  // The process lets go of pim.db, as a program that ends does.
  ce::SetDeviceRoot(device_.path() / "elsewhere");
  boost::intrusive_ptr<pim::Application> none;
  ASSERT_NE(pim::Application::Create(&none), S_OK);
  disk.Fill();

  ce::SetDeviceRoot(root);
  boost::intrusive_ptr<pim::Application> application;
  EXPECT_EQ(pim::Application::Create(&application), HRESULT_FROM_WIN32(ERROR_DISK_FULL));

  disk.Free();
  ASSERT_EQ(pim::Application::Create(&application), S_OK);
  ASSERT_EQ(application->Logon(nullptr), S_OK);
  boost::intrusive_ptr<pim::Item> item;
  EXPECT_EQ(application->GetItemFromOid(oid, &item), S_OK);
}

}  // namespace
