// The program's music tables: the storage names are read when the tables
// are first used and rewritten on the UI thread when the registry value
// changes, never on the notification's own thread.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/ce/registry/registry.h"
#include "services/media/audio_manager_mailbox.h"
#include "services/media/library/music_tables_database.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"

namespace melvane = Velora::Services::Melvane;

namespace {

class SongTablesInstanceTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override { loop_.emplace(dispatcher_); }
  void TearDown() override {
    melvane::SongTables::Shutdown();
    loop_.reset();
  }

  static void SetCards(const char16_t* value) {
    ASSERT_TRUE(
        SUCCEEDED(RegistrySetString(HKEY_LOCAL_MACHINE, melvane::kMailboxKey, melvane::kAvailableStorageCard, value)));
  }

  static std::vector<std::u16string> Names() {
    const melvane::SongTables& tables = melvane::SongTables::Instance().storageNames();
    std::vector<std::u16string> names;
    for (uint32_t i = 0; i < tables.count(); ++i) names.emplace_back(tables.name(i));
    return names;
  }

  ce::DebugOutputCapture quiet_{true};
  Dispatcher dispatcher_;
  std::optional<velora::testing::UiDispatcherLoop> loop_;
};

TEST_F(SongTablesInstanceTest, TheNamesChangeOnTheUiThread) {
  SetCards(u"SD;");
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"device", u"SD"})) << "read at first use";
  SetCards(u"USB;O'Brien\";");
  // The sentinel: the change's callback is queued for the UI thread, and
  // until it runs the views still see the names they had.
  while (dispatcher_.QueuedCount() == 0) {
  }
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"device", u"SD"}));
  loop_->Pump(1);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"device", u"USB", u"O'Brien\""}));
}

TEST_F(SongTablesInstanceTest, AChangeQueuedAtShutdownNeverRuns) {
  SetCards(u"SD;");
  ASSERT_EQ(Names().size(), 2u);
  SetCards(u"USB;");
  while (dispatcher_.QueuedCount() == 0) {
  }
  melvane::SongTables::Shutdown();
  loop_->Pump(1);
  EXPECT_EQ(dispatcher_.QueuedCount(), 0u);
}

}  // namespace
