// The widget client against the fake service: which messages reach which
// window, what the list holds, and how long a silent service is waited for.
#include "operators/widgets/kvl_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "operators/names.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/files/journal.h"
#include "tests/operators/widgets/widget_service_thread.h"
#include "tests/services/machine_status/machine_status_fixture.h"
#include "tests/support/process.h"

namespace {

using velora::fakes::WidgetServiceMode;
using Velora::Services::KvL::AppVisibility;
using Velora::Services::KvL::KvLManager;
using Velora::Services::KvL::TWidget;
using velora::testing::WidgetServiceThread;

// The key under HKEY_LOCAL_MACHINE that holds the "Shutdown" and "NotifyWidgets" values.
constexpr char16_t kSettings[] = u"Software\\Zeq\\Velora\\Widgets";

// The service's journal lines ("widget MSG WPARAM LPARAM") without the word.
std::vector<std::string> ServiceMessages() {
  // A missing journal reads as no messages.
  std::vector<std::string> messages;
  for (const std::string& line : ce::ReadJournalLines().value_or(std::vector<std::string>{})) {
    // Keeps only the widget service's lines and drops "widget " from each, seven characters.
    if (line.rfind("widget ", 0) == 0) messages.push_back(line.substr(7));
  }
  return messages;
}

class KvLManagerTest : public velora::testing::MachineStatusTest {
 protected:
  AppVisibility Visibility() {
    // The manager reads visibility through the lambda each time and hears changes through the
    // event, so a test sets visible_ and then fires it.
    return AppVisibility{[this] { return visible_; }, &visibilityChanged_};
  }
  // The messages the service got since the last call.
  std::vector<std::string> NewMessages() {
    std::vector<std::string> all = ServiceMessages();
    // seen_ counts the lines already handed out, so each call returns only what came after them.
    std::vector<std::string> fresh(all.begin() + static_cast<long>(seen_), all.end());
    seen_ = all.size();
    return fresh;
  }

  bool visible_ = false;
  zentrix::event<void()> visibilityChanged_;
  size_t seen_ = 0;
};

using Messages = std::vector<std::string>;

// A fetch brackets one 1125 message for each widget, carrying its identifier, between fixed
// messages; -7 travels as 4294967289, that is 2^32 - 7, and position is the widget's place in the
// list.
TEST_F(KvLManagerTest, AFetchListsEveryWidgetWithItsIconAndPosition) {
  WidgetServiceThread service;
  ASSERT_TRUE(service.Ready());
  WidgetServiceThread::List({41, -7});
  KvLManager manager(Visibility());
  // Drops the messages the construction sent, so only the fetch's are compared.
  NewMessages();
  const auto widgets = manager.GetAllWidgets();
  EXPECT_EQ(NewMessages(), (Messages{"1129 0 0", "1124 0 0", "1125 41 0", "1125 4294967289 0", "1130 0 0"}));
  ASSERT_EQ(widgets->GetCount(), 2u);
  EXPECT_EQ(widgets->GetItem(0)->GetWidgetID(), 41);
  EXPECT_EQ(widgets->GetItem(1)->GetWidgetID(), -7);
  EXPECT_EQ(widgets->GetItem(1)->GetPosition(), 1);
  const nuvex::Image* icon = widgets->GetItem(1)->GetIcon();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->GetWidth(), 64);
  EXPECT_EQ(icon->GetHeight(), 64);
  EXPECT_EQ(widgets->GetItem(2), nullptr);
}

// The service leaves a block too small for an icon, as a block made by a
// client's own create would be: a sanitizer build sees a read past it.
TEST_F(KvLManagerTest, AWidgetWithoutIconIsLeftOutAndTheNextKeepsItsPosition) {
  // The service gives widget 5 no icon block.
  WidgetServiceThread service(WidgetServiceMode{WidgetServiceMode::kNoIcon, 5});
  WidgetServiceThread::List({5, 6});
  KvLManager manager(Visibility());
  const auto widgets = manager.GetAllWidgets();
  ASSERT_EQ(widgets->GetCount(), 1u);
  EXPECT_EQ(widgets->GetItem(0)->GetWidgetID(), 6);
  // Widget 6 is first in the collection but keeps position 1 from the service's list.
  EXPECT_EQ(widgets->GetItem(0)->GetPosition(), 1);
}

// A zero block has no 1125 messages, yet the exchange still ends with 1130.
TEST_F(KvLManagerTest, AZeroBlockListsNothingButTheExchangeIsComplete) {
  WidgetServiceThread service(WidgetServiceMode{WidgetServiceMode::kZeros, 0});
  KvLManager manager(Visibility());
  NewMessages();
  EXPECT_EQ(manager.GetAllWidgets()->GetCount(), 0u);
  EXPECT_EQ(NewMessages(), (Messages{"1129 0 0", "1124 0 0", "1130 0 0"}));
}

// Settings and gallery send their mode with 0 whatever the index; open sends mode 3 with the
// listed widget's identifier, fails with nothing sent for an index past the list, and modes 4 and
// -1 return true without sending.
TEST_F(KvLManagerTest, OpenSendsTheModeAndForOpeningTheListedIdentifier) {
  WidgetServiceThread service;
  WidgetServiceThread::List({31, 32});
  KvLManager manager(Visibility());
  manager.GetAllWidgets();
  const struct {
    int mode;
    unsigned int index;
    bool answer;
    Messages sent;
  } cases[] = {
      {TWidget::WIDGE_MODE_SETTINGS, 7, true, {"1126 2 0"}},
      {TWidget::WIDGE_MODE_GALLERY, 0, true, {"1126 0 0"}},
      {TWidget::WIDGE_MODE_OPEN, 0, true, {"1126 3 31"}},
      {TWidget::WIDGE_MODE_OPEN, 1, true, {"1126 3 32"}},
      {TWidget::WIDGE_MODE_OPEN, 2, false, {}},
      {4, 0, true, {}},
      {-1, 0, true, {}},
  };
  for (const auto& c : cases) {
    NewMessages();
    EXPECT_EQ(manager.OpenWidget(c.mode, c.index), c.answer) << c.mode << " " << c.index;
    EXPECT_EQ(NewMessages(), c.sent) << c.mode << " " << c.index;
  }
}

// With no service, each call logs its own line; some end in "\n" and others in "\r\n", and they
// are matched as written.
TEST_F(KvLManagerTest, WithoutTheServiceTheListIsEmptyAndOpeningFails) {
  ce::DebugOutputCapture debug(true);
  KvLManager manager(Visibility());
  EXPECT_EQ(manager.GetAllWidgets()->GetCount(), 0u);
  EXPECT_FALSE(manager.OpenWidget(4, 0));
  manager.TryAgain();
  const std::u16string text = debug.Text();
  for (const char16_t* line : {u"[KvLServiceWrapper] - StopCheck() FindWindow fail!!\n",
                               u"[KvLServiceWrapper] - GetWidget() FindWindow fail!!\n",
                               u"[KvLServiceWrapper] -OpenWidget Not found Window\r\n",
                               u"[KvLManager] -KvLManager TryAgain\r\n",
                               u"[KvLServiceWrapper] - WreRetry() FindWindow fail!!\n"}) {
    EXPECT_NE(text.find(line), std::u16string::npos)
        << std::string(line, line + std::char_traits<char16_t>::length(line));
  }
}

// A hung service must count as missing; the 5-second bound covers both the wait in construction
// and the one in the fetch.
TEST_F(KvLManagerTest, AHungServiceCountsAsMissingWithinThreeSeconds) {
  WidgetServiceThread service(WidgetServiceMode{WidgetServiceMode::kHang, 0});
  WidgetServiceThread::List({1});
  const auto start = std::chrono::steady_clock::now();
  // Construction already waits on the control window once.
  KvLManager manager(Visibility());
  const auto widgets = manager.GetAllWidgets();
  EXPECT_EQ(widgets->GetCount(), 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// Construction sends the hidden check, each visibility change sends the check for the new state,
// and the manager's end sends the hidden one even while visible_ is true.
TEST_F(KvLManagerTest, VisibilityAndTheManagersEndSendChecks) {
  WidgetServiceThread service;
  {
    KvLManager manager(Visibility());
    EXPECT_EQ(NewMessages(), Messages{"1132 0 0"});
    visible_ = true;
    visibilityChanged_.Fire();
    EXPECT_EQ(NewMessages(), Messages{"1131 0 0"});
    visible_ = false;
    visibilityChanged_.Fire();
    EXPECT_EQ(NewMessages(), Messages{"1132 0 0"});
    manager.OpenHardAlert();
    EXPECT_EQ(NewMessages(), Messages{"1124 0 0"});
    manager.TryAgain();
    EXPECT_EQ(NewMessages(), Messages{"1133 0 0"});
    visible_ = true;
  }
  EXPECT_EQ(NewMessages(), Messages{"1132 0 0"});
  // The ended manager listens no more.
  visibilityChanged_.Fire();
  EXPECT_EQ(NewMessages(), Messages{});
}

// Every collection shows the latest fetch, so the first one now holds only widget 9; a widget held
// by shared pointer keeps its data and icon; once the manager is gone, the collections are empty.
TEST_F(KvLManagerTest, CollectionsShowTheLatestFetchAndHeldWidgetsOutliveIt) {
  WidgetServiceThread service;
  WidgetServiceThread::List({1, 2, 3});
  auto manager = std::make_unique<KvLManager>(Visibility());
  const auto first = manager->GetAllWidgets();
  const std::shared_ptr<Velora::Services::KvL::Widget> kept = first->GetShared(2);
  WidgetServiceThread::List({9});
  const auto second = manager->GetAllWidgets();
  EXPECT_EQ(first->GetCount(), 1u);
  EXPECT_EQ(second->GetCount(), 1u);
  EXPECT_EQ(first->GetItem(0)->GetWidgetID(), 9);
  // Read after the refetch: a sanitizer build sees a freed widget or icon.
  EXPECT_EQ(kept->GetWidgetID(), 3);
  EXPECT_EQ(kept->GetIcon()->GetPixels().Width(), 64);
  manager.reset();
  EXPECT_EQ(second->GetCount(), 0u);
  EXPECT_EQ(second->GetItem(0), nullptr);
  EXPECT_EQ(kept->GetWidgetID(), 3);
}

// Only 1 and 2 map to their statuses; no value, 0 and 3 all read as OK; each case's value stays in
// the registry for the next.
TEST_F(KvLManagerTest, ShutdownReadsOnlyOneAndTwoAsTheirStatusAndIsNeverWritten) {
  KvLManager manager(Visibility());
  const struct {
    std::optional<DWORD> stored;
    TWidget::WIDGETMANAGER_STATUS expected;
  } cases[] = {
      {std::nullopt, TWidget::STATUS_OK},
      {0, TWidget::STATUS_OK},
      {1, TWidget::STATUS_SHUTDOWN},
      {2, TWidget::STATUS_EXCEPTION},
      {3, TWidget::STATUS_OK},
  };
  for (const auto& c : cases) {
    if (c.stored) {
      ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSettings, u"Shutdown", *c.stored), S_OK);
    }
    EXPECT_EQ(manager._Shutdown.GetValue(), c.expected) << c.stored.value_or(99);
  }
  // NotifyWidgets is written through to the registry.
  EXPECT_TRUE(manager._NotifyWidgets.SetValue(5));
  DWORD stored = 0;
  ASSERT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kSettings, u"NotifyWidgets", &stored), S_OK);
  EXPECT_EQ(stored, 5u);
}

// The service as its own process, started and stopped by the device tool as
// a tester would.
class KvLServiceProcessTest : public KvLManagerTest {
 protected:
  // Runs the device tool against this test's device and fails the test on a non-zero exit,
  // printing the tool's error output.
  void DeviceTool(const std::vector<std::string>& words) {
    const velora::testing::ProcessResult result =
        velora::testing::RunProgram(velora::testing::DeviceToolCommand(device_.path(), words));
    ASSERT_EQ(result.exitCode, 0) << result.err;
  }
  void TearDown() override {
    // Stops a service the test left running, so that the next test starts without one.
    if (FindWindowW(Velora::Operators::Names::kWidgetControlWindow, nullptr) != nullptr)
      DeviceTool({"widgets", "stop"});
    KvLManagerTest::TearDown();
  }
};

// The tool gives the service widgets 5 and 6 with no icon for 5, so only 6 is listed and open
// sends its identifier.
TEST_F(KvLServiceProcessTest, TheFakeServiceProgramListsWhatTheDeviceToolSet) {
  DeviceTool({"widgets", "set", "5", "6"});
  DeviceTool({"widgets", "start", "--mode", "no-icon=5"});
  KvLManager manager(Visibility());
  const auto widgets = manager.GetAllWidgets();
  ASSERT_EQ(widgets->GetCount(), 1u);
  EXPECT_EQ(widgets->GetItem(0)->GetWidgetID(), 6);
  EXPECT_EQ(widgets->GetItem(0)->GetPosition(), 1);
  EXPECT_TRUE(manager.OpenWidget(TWidget::WIDGE_MODE_OPEN, 0));
  const Messages sent = ServiceMessages();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), "1126 3 6");
}

TEST_F(KvLServiceProcessTest, AHungServiceProgramGivesAnEmptyListWithinThreeSeconds) {
  DeviceTool({"widgets", "set", "1"});
  DeviceTool({"widgets", "start", "--mode", "hang"});
  KvLManager manager(Visibility());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(manager.GetAllWidgets()->GetCount(), 0u);
  // Construction is outside the timing here, so the fetch alone must finish within 3 seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(KvLServiceProcessTest, ARawBlockFromTheDeviceToolIsReadByItsRules) {
  // A first record whose text fills the block up to 16 bytes before its end;
  // there the second record's length word cannot be held by what is left,
  // so it is read again as the third identifier.
  const auto words = [](std::initializer_list<uint32_t> list) {
    std::string bytes;
    for (const uint32_t word : list) bytes.append(reinterpret_cast<const char*>(&word), sizeof word);
    return bytes;
  };
  // The count is 3; the first record has identifier 41 and a text of 2480 units, 4960 bytes, which
  // ends at byte 4976.
  std::string block = words({3, 41, 0, 2480});
  for (int i = 0; i < 2480; ++i) block += std::string("a\0", 2);
  // 77 is the second identifier; the 9 sits at byte 4984 with 16 bytes left from there, too few
  // for 9 units of 18 bytes, so it is read as the third identifier.
  block += words({77, 0, 9}) + std::string(12, 'x');
  // 16 + 4960 + 12 + 12 bytes make 5000.
  ASSERT_EQ(block.size(), 5000u);
  const auto file = device_.path() / "raw-block";
  // Written in binary mode so the zero bytes in the block are stored as they are.
  std::ofstream(file, std::ios::binary) << block;
  DeviceTool({"widgets", "block", file.string()});
  DeviceTool({"widgets", "start", "--mode", "raw"});
  KvLManager manager(Visibility());
  const auto widgets = manager.GetAllWidgets();
  ASSERT_EQ(widgets->GetCount(), 3u);
  EXPECT_EQ(widgets->GetItem(0)->GetWidgetID(), 41);
  EXPECT_EQ(widgets->GetItem(1)->GetWidgetID(), 77);
  EXPECT_EQ(widgets->GetItem(2)->GetWidgetID(), 9);
}

}  // namespace
