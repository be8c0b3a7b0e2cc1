// mms.db on a device root that cannot be written, a full disk and a
// read-only mount: each change fails with why as the thread's last error,
// what is stored is still read, and nothing is lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/last_error.h"
#include "platform/mms/mms_store.h"
#include "tests/support/device_fixture.h"
#include "tests/support/read_only_view.h"
#include "tests/support/small_filesystem.h"

namespace mms_store_unwritable_test {
namespace {

namespace fs = std::filesystem;

// A change of the database and the error it left; ERROR_SUCCESS when done.
struct MmsChange {
  const char* name;
  std::function<DWORD()> run;
};

const std::vector<MmsChange>& Changes() {
  static const std::vector<MmsChange> changes = {
      {"AddMms",
       [] {
         return mms::AddMms({u"K2", u"+4930222", u"later", u"", 200, 135}) ? ERROR_SUCCESS : GetLastError();
       }},
      {"DeleteMms", [] { return mms::DeleteMms(u"K1") ? ERROR_SUCCESS : GetLastError(); }},
  };
  return changes;
}

// What is stored is read: the message K1 alone.
void ExpectOnlyK1() {
  SetLastError(ERROR_SUCCESS);
  const auto messages = mms::ReadAllMms();
  ASSERT_TRUE(messages) << "not read: error " << GetLastError();
  std::vector<std::u16string> keys;
  for (const mms::StoredMms& message : *messages) keys.push_back(message.key);
  EXPECT_EQ(keys, std::vector<std::u16string>{u"K1"});
}

// On the root in force: every change fails with `error`, and what is stored
// is read as it was.
void ExpectChangesRefused(DWORD error, const std::function<void()>& before) {
  for (const MmsChange& change : Changes()) {
    before();
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(change.run(), error) << change.name;
  }
  before();
  ExpectOnlyK1();
}

class MmsStoreUnwritableTest : public velora::testing::DeviceTest {};

TEST_F(MmsStoreUnwritableTest, OnAFullDiskEachChangeSaysSoAndTheMessagesAreRead) {
  const fs::path root = device_.path() / "small";
  velora::testing::SmallFilesystem disk(root, 2 * 1024 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small filesystem needs root";
  ce::SetDeviceRoot(root);
  ASSERT_TRUE(mms::AddMms({u"K1", u"+4930111", u"picture", u"", 100, 135}));
  ExpectChangesRefused(ERROR_DISK_FULL, [&] { disk.Fill(); });
  disk.Free();
  ExpectOnlyK1();
}

TEST_F(MmsStoreUnwritableTest, OnAReadOnlyRootEachChangeSaysSoAndTheMessagesAreRead) {
  ASSERT_TRUE(mms::AddMms({u"K1", u"+4930111", u"picture", u"", 100, 135}));
  {
    const velora::testing::ReadOnlyView view(device_.path());
    if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
    ce::SetDeviceRoot(view.path());
    ExpectChangesRefused(ERROR_WRITE_PROTECT, [] {});
    ce::SetDeviceRoot(device_.path());
  }
  ExpectOnlyK1();
}

}  // namespace
}  // namespace mms_store_unwritable_test
