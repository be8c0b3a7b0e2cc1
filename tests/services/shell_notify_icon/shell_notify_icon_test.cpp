// The tray icons as the home page sees them: records written by the tray's
// side under the shared lock, refreshed on every touch of the tray's key.
#include "services/shell_notify_icon/shell_notify_icon.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/icons/icons.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "services/shell_notify_icon/tray_records.h"
#include "services/shell_notify_icon/tray_writer.h"
#include "tests/services/machine_status/machine_status_fixture.h"
#include "tests/services/shell_notify_icon/tray_owner_window.h"
#include "tests/support/lock_holder.h"
#include "tests/support/picture_fixture.h"

namespace {

using Velora::Services::ShellNotifyIcon::CShellNotifyIcon;
using Velora::Services::ShellNotifyIcon::kTrayAdd;
using Velora::Services::ShellNotifyIcon::kTrayDelete;
using Velora::Services::ShellNotifyIcon::kTrayEmpty;
using Velora::Services::ShellNotifyIcon::kTrayIconFlag;
using Velora::Services::ShellNotifyIcon::TrayRecord;
using Velora::Services::ShellNotifyIcon::WriteTrayRecord;

// The callback message of every record; the owner window records each post of it as a tap whose
// WPARAM is the record's id.
constexpr UINT kTapped = WM_USER + 7;

// Counts OnUpdate signals, so tests can wait for the first refresh and check exactly how many
// refreshes ran.
struct UpdateCounter {
  int updates = 0;
  void OnUpdate() { ++updates; }
};

// Lower-case hex with no prefix, e.g. 0x1a2b gives "1a2b", matching the hIcon(0x...) text of the
// debug lines.
std::u16string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", value);
  return ce::Utf8ToUtf16(text);
}

class ShellNotifyIconTest : public velora::testing::MachineStatusTest {
 protected:
  // Writes the 4-by-2 test picture and takes an icon handle for it, narrowed to 32 bits as the
  // records store it.
  void SetUp() override {
    MachineStatusTest::SetUp();
    velora::testing::WritePicture(u"\\Windows\\Icons\\mail.png", velora::testing::FourByTwo());
    icon_ = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ce::IconForPicture(u"\\Windows\\Icons\\mail.png")));
    owner_.emplace(kTapped);
  }
  void TearDown() override {
    owner_.reset();
    MachineStatusTest::TearDown();
  }

  // Builds a record addressed to the owner window with the given id and the full record size; an
  // empty record carries icon 0, any other kind the test picture's icon.
  TrayRecord Record(uint32_t message, uint32_t id, uint32_t flags = kTrayIconFlag) const {
    TrayRecord record{};
    record.message = message;
    record.requestSize = sizeof record;
    record.window = owner_->handle();
    record.id = id;
    record.flags = flags;
    record.callbackMessage = kTapped;
    record.icon = message == kTrayEmpty ? 0 : icon_;
    return record;
  }

  // Slot i gets records[i]; the test stops at the first slot whose write fails.
  void WriteAll(const std::vector<TrayRecord>& records) {
    for (size_t slot = 0; slot < records.size(); ++slot) ASSERT_TRUE(WriteTrayRecord(slot, records[slot]));
  }

  // Initialises and waits for the first refresh.
  void Start(CShellNotifyIcon& icons, UpdateCounter& counter) {
    // OnUpdate is connected before the initialise so the first refresh's signal is not missed;
    // pumping then lets that refresh run.
    icons.OnUpdate.Connect(&counter, &UpdateCounter::OnUpdate);
    icons.InitializeShareMemory();
    while (counter.updates == 0) Pump(1);
  }

  std::vector<WPARAM> Taps() { return owner_->Taps(); }

  uint32_t icon_ = 0;
  std::optional<velora::testing::TrayOwnerWindow> owner_;
};

// The slots hold add, empty, add and delete. Only the two adds survive, packed into indexes 0 and
// 1, so index 1 is the record from slot 2 and the taps are ids 10 and 12.
TEST_F(ShellNotifyIconTest, ValidRecordsArePackedInOrderWithoutGaps) {
  WriteAll({Record(kTrayAdd, 10), Record(kTrayEmpty, 11), Record(kTrayAdd, 12), Record(kTrayDelete, 13)});
  CShellNotifyIcon icons;
  UpdateCounter counter;
  Start(icons, counter);
  ASSERT_NE(icons.GetIconImage(0), nullptr);
  ASSERT_NE(icons.GetIconImage(1), nullptr);
  // The image is 32 wide although the picture is 4 by 2, matching the iIconWidth the constructor
  // logs.
  EXPECT_EQ(icons.GetIconImage(0)->GetWidth(), 32);
  // Beyond the two packed entries nothing is found, including 0xFFFFFFFF, the unsigned form of -1.
  for (const uint32_t index : {2u, 3u, 4u, 0xFFFFFFFFu}) EXPECT_EQ(icons.GetIconImage(index), nullptr) << index;
  icons.SendEvent(0);
  icons.SendEvent(1);
  EXPECT_EQ(Taps(), (std::vector<WPARAM>{10, 12}));
}

// Only indexes 0 to 3 tap, and only an entry that holds an icon.
TEST_F(ShellNotifyIconTest, SendEventTapsOnlyAnEntryWithAnIcon) {
  WriteAll({Record(kTrayAdd, 1), Record(kTrayAdd, 2), Record(kTrayAdd, 3), Record(kTrayAdd, 4)});
  CShellNotifyIcon icons;
  UpdateCounter counter;
  Start(icons, counter);
  const struct {
    int32_t index;
    std::vector<WPARAM> taps;
  } cases[] = {{3, {4}}, {4, {}}, {-1, {}}, {0, {1}}};
  for (const auto& c : cases) {
    icons.SendEvent(c.index);
    EXPECT_EQ(Taps(), c.taps) << c.index;
  }
}

// A record naming a handle that is no window of the device is never posted.
TEST_F(ShellNotifyIconTest, AnIconOfNoWindowIsNotTapped) {
  TrayRecord record = Record(kTrayAdd, 5);
  // A handle that is no window of the device: the record still yields an image, but SendEvent
  // posts nothing.
  record.window = 0x7FFFFFF0;
  WriteAll({record});
  CShellNotifyIcon icons;
  UpdateCounter counter;
  Start(icons, counter);
  ASSERT_NE(icons.GetIconImage(0), nullptr);
  icons.SendEvent(0);
  EXPECT_TRUE(Taps().empty());
}

// The first refresh makes the count 1. Writing slot 0 touches the tray's key, and once that report
// is dispatched exactly one more refresh runs, giving 2 and an image at index 0.
TEST_F(ShellNotifyIconTest, EveryTouchOfTheKeyRefreshesOnce) {
  WriteAll({Record(kTrayEmpty, 0)});
  CShellNotifyIcon icons;
  UpdateCounter counter;
  Start(icons, counter);
  EXPECT_EQ(icons.GetIconImage(0), nullptr);
  ASSERT_TRUE(WriteTrayRecord(0, Record(kTrayAdd, 9)));
  WaitForReportsSoFar();
  Pump(1);
  EXPECT_EQ(counter.updates, 2);
  EXPECT_NE(icons.GetIconImage(0), nullptr);
}

// A second Initialize neither asks for a refresh nor watches the key twice.
TEST_F(ShellNotifyIconTest, ASecondInitializeDoesNothing) {
  WriteAll({Record(kTrayAdd, 1)});
  CShellNotifyIcon icons;
  UpdateCounter counter;
  Start(icons, counter);
  // The second call queues no refresh, and after a later write the count reaches 2, not 3, so the
  // key is watched only once.
  icons.InitializeShareMemory();
  EXPECT_EQ(dispatcher_.QueuedCount(), 0u);
  ASSERT_TRUE(WriteTrayRecord(1, Record(kTrayAdd, 2)));
  WaitForReportsSoFar();
  PumpWaiting();
  EXPECT_EQ(counter.updates, 2);
}

// A folder standing where the mapping's file belongs makes the mapping fail: writes fail, touching
// the key queues nothing, no update is heard and no index has an image.
TEST_F(ShellNotifyIconTest, AFailedMappingLeavesNoIconsAndNoUpdates) {
  std::filesystem::create_directories(ce::RunDirectory() / "mappings" / "DataMapping_Velora");
  CShellNotifyIcon icons;
  UpdateCounter counter;
  icons.OnUpdate.Connect(&counter, &UpdateCounter::OnUpdate);
  icons.InitializeShareMemory();
  EXPECT_FALSE(WriteTrayRecord(0, Record(kTrayAdd, 1)));
  // Touches the key directly, as a successful write would, to show that nothing is watching it.
  RegistrySetDWORD(HKEY_CURRENT_USER, u"Software\\Zeq\\Duvrel", u"Changed", 7);
  WaitForReportsSoFar();
  EXPECT_EQ(dispatcher_.QueuedCount(), 0u);
  PumpWaiting();
  EXPECT_EQ(counter.updates, 0);
  for (uint32_t index = 0; index < 4; ++index) EXPECT_EQ(icons.GetIconImage(index), nullptr);
}

// A record that cannot be written leaves why as the thread's last error, for
// the tray's side to name: a slot past the last, a lock held too long, a
// region that cannot be made.
TEST_F(ShellNotifyIconTest, ARecordNotWrittenLeavesWhy) {
  // Clears the last error before each write so a success cannot show a stale code; a written
  // record yields ERROR_SUCCESS.
  const auto errorOfWrite = [this](size_t slot) {
    SetLastError(ERROR_SUCCESS);
    return WriteTrayRecord(slot, Record(kTrayAdd, 1)) ? static_cast<DWORD>(ERROR_SUCCESS) : GetLastError();
  };
  // Only slots 0 to 3 exist, so slot 4 is refused as an invalid parameter.
  EXPECT_EQ(errorOfWrite(4), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  {
    velora::testing::SharedLockHolder holder(u"CSMapping_Velora");
    ASSERT_TRUE(holder.held());
    // While another holder keeps the shared lock, the write gives up with ERROR_TIMEOUT.
    EXPECT_EQ(errorOfWrite(0), static_cast<DWORD>(ERROR_TIMEOUT));
  }
  // A folder in place of the region's file means the region cannot be created, and the write
  // reports ERROR_ACCESS_DENIED.
  std::filesystem::remove(ce::RunDirectory() / "mappings" / "DataMapping_Velora");
  std::filesystem::create_directories(ce::RunDirectory() / "mappings" / "DataMapping_Velora");
  EXPECT_EQ(errorOfWrite(0), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// The lock is taken and its holder killed before the object exists; the first refresh still gets
// through and reads the record.
TEST_F(ShellNotifyIconTest, ALockOfAKilledTrayDoesNotStopTheRefresh) {
  WriteAll({Record(kTrayAdd, 1)});
  velora::testing::SharedLockHolder holder(u"CSMapping_Velora");
  ASSERT_TRUE(holder.held());
  holder.Kill();
  CShellNotifyIcon icons;
  UpdateCounter counter;
  Start(icons, counter);
  EXPECT_NE(icons.GetIconImage(0), nullptr);
}

// A tray that holds its lock too long costs one refresh, not the shell: the
// icons stay as they were and nobody hears of an update.
TEST_F(ShellNotifyIconTest, ALockHeldTooLongKeepsTheIconsAndSkipsTheUpdate) {
  // After the first refresh, a lock held elsewhere makes the next one time out: the count stays 1,
  // the image stays, and only the callback's Done and the lock-timeout lines are written.
  WriteAll({Record(kTrayAdd, 1)});
  CShellNotifyIcon icons;
  UpdateCounter counter;
  Start(icons, counter);
  velora::testing::SharedLockHolder holder(u"CSMapping_Velora");
  ASSERT_TRUE(holder.held());
  ce::DebugOutputCapture capture(true);
  RegistrySetDWORD(HKEY_CURRENT_USER, u"Software\\Zeq\\Duvrel", u"Changed", 99);
  WaitForReportsSoFar();
  Pump(1);
  EXPECT_EQ(counter.updates, 1);
  EXPECT_NE(icons.GetIconImage(0), nullptr);
  EXPECT_EQ(capture.Text(),
            u">> [CShellNotifyIcon::NotifyCallbackProcedure()] - Done\r\n"
            u">> [CShellNotifyIcon::GetAPIHookInfo()] - Lock timeout\r\n");
}

// Every line a refresh and the object's life write, in order, for records
// of each kind.
TEST_F(ShellNotifyIconTest, WritesItsDebugLines) {
  // An icon handle for a picture that was never written; its record is expected to log that the
  // handle is not valid.
  const uint32_t missing =
      static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ce::IconForPicture(u"\\Windows\\Icons\\missing.png")));
  TrayRecord broken = Record(kTrayAdd, 3);
  broken.icon = missing;
  // Slot 0 is a plain add, slot 1 an add with flags 0, slot 2 the broken icon and slot 3 empty.
  // The closing brace below destroys the object, so its teardown lines are captured too.
  WriteAll({Record(kTrayAdd, 1), Record(kTrayAdd, 2, 0), broken, Record(kTrayEmpty, 0)});
  ce::DebugOutputCapture capture(true);
  {
    CShellNotifyIcon icons;
    UpdateCounter counter;
    Start(icons, counter);
  }
  const std::u16string hex = Hex(icon_);
  const std::u16string hexMissing = Hex(missing);
  // Slots 0 to 2 each log their message and icon, but only slot 0 also logs "Get image", since
  // slot 1 lacks the icon flag. Slot 2 logs the invalid handle, slot 3 logs "No Data", and the
  // lines of construction, initialise and destruction come in that order.
  const std::u16string expected =
      u">> [CShellNotifyIcon::CShellNotifyIcon()] - Done(iIconWidth : 32, iIconHeight : 32)\r\n"
      u">> [CShellNotifyIcon::InitializeShareMemory()] - Done\r\n"
      u">> [CShellNotifyIcon::GetAPIHookInfo()] - (0) - dwMessage(0), hIcon(0x" +
      hex +
      u") \r\n"
      u">> [CShellNotifyIcon::GetAPIHookInfo()] - (0)Get image\r\n"
      u">> [CShellNotifyIcon::GetAPIHookInfo()] - (1) - dwMessage(0), hIcon(0x" +
      hex +
      u") \r\n"
      u">> [CShellNotifyIcon::GetAPIHookInfo()] - (2) - dwMessage(0), hIcon(0x" +
      hexMissing +
      u") \r\n"
      u">> [CShellNotifyIcon::GetAPIHookInfo()] - (2)Icon handle is not valid\r\n"
      u">> [CShellNotifyIcon::GetAPIHookInfo()] - (3)No Data\r\n"
      u">> [CShellNotifyIcon::GetAPIHookInfo()] - Done\r\n"
      u">> [CShellNotifyIcon::DeInitShareMemory()] - Done\r\n"
      u">> [CShellNotifyIcon::~CShellNotifyIcon()] - Done\r\n";
  EXPECT_EQ(capture.Text(), expected);
}

}  // namespace
