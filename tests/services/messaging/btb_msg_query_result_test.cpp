// The MMS inbox over the outside MMS client's database on a temporary device
// root: what Reload takes from the client's records and what it tells the
// list, and the collection's own operations with their events.
#include "services/messaging/btb_msg_query_result.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/registry/registry.h"
#include "platform/mms/mms_store.h"
#include "services/messaging/btb_msg_service.h"
#include "tests/services/messaging/mail_store_fixture.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"
#include "tests/support/process.h"

namespace {

using Velora::database::TBtbMsgItem;
using Velora::database::TBtbMsgQueryResult;
using velora::testing::CollectionRecorder;

// Each test gets a fresh inbox over a temporary device root, created after the dispatcher fixture
// is set up.
class MmsInboxTest : public velora::testing::UiDispatcherTest {
 protected:
  // The watched values take their owner ids from the test's dispatcher.
  void SetUp() override {
    UiDispatcherTest::SetUp();
    result_.reset(new TBtbMsgQueryResult);
  }
  void TearDown() override {
    // The inbox is released before the dispatcher it took its owner ids from.
    result_.reset();
    UiDispatcherTest::TearDown();
  }
  // Stores one record in the client's database; content and name default to empty and the address
  // to "+100", so a test states only what it checks.
  static void Stored(const std::u16string& key, FILETIME time, const std::u16string& content = u"",
                     const std::u16string& name = u"", const std::u16string& address = u"+100") {
    ASSERT_TRUE(mms::AddMms(mms::StoredMms{key, address, content, name, time, 135}));
  }
  // Keys are "mA", "mB" and so on, one character per index, so 30 messages get 30 distinct keys.
  static std::u16string Key(int i) { return u"m" + std::u16string(1, static_cast<char16_t>(u'A' + i)); }
  // The keys in list order, read through GetCount and GetItem.
  static std::vector<std::u16string> Keys(TBtbMsgQueryResult& result) {
    std::vector<std::u16string> keys;
    for (uint32_t i = 0; i < result.GetCount(); ++i) keys.emplace_back(result.GetItem(i)->Key.view());
    return keys;
  }
  static DWORD DeletionFlag() {
    // 7 stays when the flag cannot be read, so a missing flag is not mistaken for 0.
    DWORD flag = 7;
    RegistryGetDWORD(HKEY_LOCAL_MACHINE, mms::kClientKey, mms::kDeletionFlag, &flag);
    return flag;
  }

  // How often the deletion flag's watcher fired for the change `deletion`
  // makes, once that change has reached the dispatcher.
  int FlagChangesHeardAfter(const std::function<void()>& deletion) {
    // Listener lives on the stack, so it is disconnected before the helper returns and never
    // outlives its connection.
    struct Listener {
      int fired = 0;
      void Changed() { ++fired; }
    } listener;
    // The watcher is connected before deletion runs and disconnected after the pump, so only
    // changes delivered in between are counted.
    result_->m_valMsgDeleted.OnValueChanged.Connect(&listener, &Listener::Changed);
    deletion();
    // A change that failed would never reach the dispatcher.
    if (!HasFatalFailure()) Pump(1);
    result_->m_valMsgDeleted.OnValueChanged.Disconnect(&listener, &Listener::Changed);
    return listener.fired;
  }

  velora::testing::TempDeviceRoot device_;
  boost::intrusive_ptr<TBtbMsgQueryResult> result_;
};

TEST_F(MmsInboxTest, ThirtyStoredMessagesGiveTheNewestTwentyFive) {
  // Times run from 1000 to 1029, so mA is the oldest record and the 30th key the newest.
  for (int i = 0; i < 30; ++i) Stored(Key(i), 1000 + i);
  // Reload(0, -1) answers index 0; the list holds only the 25 newest, newest first, keys 29 down
  // to 5.
  EXPECT_EQ(result_->Reload(0, -1), 0);
  std::vector<std::u16string> newest;
  for (int i = 29; i >= 5; --i) newest.push_back(Key(i));
  EXPECT_EQ(Keys(*result_), newest);
}

TEST_F(MmsInboxTest, ItemTakesTheRecordsFieldsAndTheAddressWhenTheNameIsEmpty) {
  // 2026-03-04 05:06:07 UTC as a FILETIME.
  constexpr FILETIME kReceived = 134170743670000000;
  // The second record's time is 10'000'000 less, so it is older and becomes item 1 after the named
  // one.
  Stored(u"named", kReceived, u"hello", u"Anna", u"+4930111");
  Stored(u"unnamed", kReceived - 10'000'000, u"", u"", u"bob@example.invalid");
  ASSERT_EQ(result_->Reload(0, -1), 0);
  const TBtbMsgItem& named = *result_->GetItem(0);
  EXPECT_EQ(named.Key.view(), u"named");
  EXPECT_EQ(named.Sender.view(), u"Anna");
  EXPECT_EQ(named.m_senderAddress.view(), u"+4930111");
  EXPECT_EQ(named.Content.view(), u"hello");
  EXPECT_EQ(named.Type, 135);
  EXPECT_EQ((std::vector<int>{named.RecvTime.wYear,
                              named.RecvTime.wMonth,
                              named.RecvTime.wDay,
                              named.RecvTime.wHour,
                              named.RecvTime.wMinute,
                              named.RecvTime.wSecond}),
            (std::vector<int>{2026, 3, 4, 5, 6, 7}));
  const TBtbMsgItem& unnamed = *result_->GetItem(1);
  // With an empty name, Sender takes the address, and m_senderAddress holds it as well.
  EXPECT_EQ(unnamed.Sender.view(), u"bob@example.invalid");
  EXPECT_EQ(unnamed.m_senderAddress.view(), u"bob@example.invalid");
}

// The client's fields carry no terminator when a text fills them: each is
// read up to its own size and never into the next field.
TEST_F(MmsInboxTest, UnterminatedFieldsEndAtTheirSizes) {
  // Key 30, content 300 and name 256 characters; the expectations show the key read up to 24
  // characters and content and name up to 256.
  Stored(std::u16string(30, u'k'), 1, std::u16string(300, u'c'), std::u16string(256, u'n'), u"+1");
  ASSERT_EQ(result_->Reload(0, -1), 0);
  const TBtbMsgItem& item = *result_->GetItem(0);
  EXPECT_EQ(item.Key.view(), std::u16string(24, u'k'));
  EXPECT_EQ(item.Content.view(), std::u16string(256, u'c'));
  EXPECT_EQ(item.Sender.view(), std::u16string(256, u'n'));
  EXPECT_EQ(item.m_senderAddress.view(), u"+1");
}

TEST_F(MmsInboxTest, SecondRecordOfAKeyReplacesTheFirst) {
  // The records have times 2, 1 and 0, and Reload walks them newest first, so the second "same"
  // record replaces item 0 in place and "other" is appended after it.
  Stored(u"same", 2, u"newer");
  Stored(u"same", 1, u"older");
  Stored(u"other", 0, u"other");
  CollectionRecorder recorder(*result_);
  ASSERT_EQ(result_->Reload(0, -1), 0);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"added 0 1", "replaced 0 1", "added 1 1"}));
  EXPECT_EQ(Keys(*result_), (std::vector<std::u16string>{u"same", u"other"}));
  // The replacing record wins, so item 0 holds the older content.
  EXPECT_EQ(result_->GetItem(0)->Content.view(), u"older");
}

// A list shown in an engine list hears that its rows went before the new
// ones come; an empty list has nothing to reset.
TEST_F(MmsInboxTest, ReloadOfAFilledListResetsItBeforeAddingAgain) {
  Stored(u"a", 2);
  Stored(u"b", 1);
  CollectionRecorder recorder(*result_);
  result_->Reload(0, -1);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"added 0 1", "added 1 1"}));
  recorder.events.clear();
  // With one record left, the reload resets the list before adding that one item.
  ASSERT_EQ(mms::DeleteMms(u"a"), 1);
  result_->Reload(0, -1);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"reset", "added 0 1"}));
  recorder.events.clear();
  ASSERT_EQ(mms::DeleteMms(u"b"), 1);
  // An empty store answers -1 and still resets the list that held one item.
  EXPECT_EQ(result_->Reload(0, -1), -1);
  EXPECT_EQ(recorder.events, std::vector<std::string>{"reset"});
  recorder.events.clear();
  // A reload of a list that is already empty sends no events.
  result_->Reload(0, -1);
  EXPECT_EQ(recorder.events, std::vector<std::string>{});
}

TEST_F(MmsInboxTest, ReloadClearsTheClientsDeletionFlag) {
  ASSERT_TRUE(SUCCEEDED(RegistrySetDWORD(HKEY_LOCAL_MACHINE, mms::kClientKey, mms::kDeletionFlag, 1)));
  result_->Reload(0, -1);
  EXPECT_EQ(DeletionFlag(), 0u);
}

// Records stored, step to move, starting index, and the index Reload answers.
struct ReloadCase {
  const char* name;
  int stored;
  int step;
  int index;
  int answer;
};

class ReloadAnswerTest : public MmsInboxTest, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(ReloadAnswerTest, AnswersTheIndexToShow) {
  for (int i = 0; i < GetParam().stored; ++i) Stored(Key(i), i);
  EXPECT_EQ(result_->Reload(GetParam().step, GetParam().index), GetParam().answer);
}

// With 10 items, index 3 and step 1 answer 4; step -1 keeps 3; index 9 with step 1 and index 12
// with step 0 are held at the last index 9; -1 is the start, so step 1 answers 0; -2 is taken as a
// huge unsigned index and held at 9; with no items every case answers -1.
INSTANTIATE_TEST_SUITE_P(
    Answers, ReloadAnswerTest,
    ::testing::Values(ReloadCase{"StepForward", 10, 1, 3, 4}, ReloadCase{"NoStep", 10, 0, 3, 3},
                      ReloadCase{"StepBackStaysPut", 10, -1, 3, 3}, ReloadCase{"LastIndex", 10, 1, 9, 9},
                      ReloadCase{"BeyondTheEnd", 10, 0, 12, 9}, ReloadCase{"FromTheStart", 10, 1, -1, 0},
                      ReloadCase{"OtherNegativeIsHugeUnsigned", 10, 0, -2, 9},
                      ReloadCase{"StepIntoTheLast", 10, 1, 8, 9}, ReloadCase{"EmptyFromTheStart", 0, 0, -1, -1},
                      ReloadCase{"EmptyAnyIndex", 0, 1, 3, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Items a script builds, keyed "k0", "k1"...
class ScriptListTest : public MmsInboxTest {
 protected:
  // Each item is added under its own key, so Fill(n) gives k0 to k(n-1) at positions 0 to n-1.
  void Fill(int count) {
    for (int i = 0; i < count; ++i) {
      TBtbMsgItem item;
      item.Key = Velora::string(Name(i).c_str());
      result_->AddItem(item.Key, item);
    }
  }
  // One digit per index, so names stay distinct only up to k9.
  static std::u16string Name(int i) { return u"k" + std::u16string(1, static_cast<char16_t>(u'0' + i)); }
  std::vector<std::u16string> Order(std::initializer_list<int> indexes) {
    std::vector<std::u16string> names;
    for (const int i : indexes) names.push_back(Name(i));
    return names;
  }
};

// AddItem answers the item's position: 1 for the replaced k1 and 2 for the appended K1.
TEST_F(ScriptListTest, AddItemAppendsANewKeyAndReplacesAKnownOne) {
  Fill(2);
  CollectionRecorder recorder(*result_);
  TBtbMsgItem item;
  item.Key = Velora::string(u"k1");
  item.Content = Velora::string(u"again");
  EXPECT_FALSE(result_->IsNewItem(item.Key));
  EXPECT_EQ(result_->AddItem(item.Key, item), 1);
  item.Key = Velora::string(u"K1");
  EXPECT_TRUE(result_->IsNewItem(item.Key)) << "keys match exactly";
  EXPECT_EQ(result_->AddItem(item.Key, item), 2);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"replaced 1 1", "added 2 1"}));
  EXPECT_EQ(result_->GetItem(1)->Content.view(), u"again");
}

struct DeleteCase {
  const char* name;
  std::vector<std::u16string> keys;
  std::vector<std::string> events;
  std::vector<int> left;
};

class DeleteItemsTest : public ScriptListTest, public ::testing::WithParamInterface<DeleteCase> {};

// Removing the highest position first leaves the positions of the keys still to remove unchanged,
// as the recorded order 5, 3, 2 shows.
TEST_P(DeleteItemsTest, RemovesFromTheHighestPositionDown) {
  Fill(7);
  CollectionRecorder recorder(*result_);
  std::vector<Velora::string> keys;
  for (const auto& key : GetParam().keys) keys.emplace_back(key.c_str());
  result_->DeleteItems(keys);
  EXPECT_EQ(recorder.events, GetParam().events);
  std::vector<std::u16string> left;
  for (const int i : GetParam().left) left.push_back(Name(i));
  EXPECT_EQ(Keys(*result_), left);
}

// Absent keys are skipped without an event, and a key given twice is removed once.
INSTANTIATE_TEST_SUITE_P(
    Keys, DeleteItemsTest,
    ::testing::Values(
        DeleteCase{
            "GivenOutOfOrder", {u"k2", u"k5", u"k3"}, {"removed 5 1", "removed 3 1", "removed 2 1"}, {0, 1, 4, 6}},
        DeleteCase{"AbsentKeysSkipped", {u"k9", u"k1", u"x"}, {"removed 1 1"}, {0, 2, 3, 4, 5, 6}},
        DeleteCase{"KeyGivenTwiceRemovedOnce", {u"k4", u"k4", u"k0"}, {"removed 4 1", "removed 0 1"}, {1, 2, 3, 5, 6}},
        DeleteCase{"None", {}, {}, {0, 1, 2, 3, 4, 5, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptListTest, DeleteItemRemovesOnlyAPresentKey) {
  Fill(3);
  CollectionRecorder recorder(*result_);
  // k3 lies past the three items k0 to k2, so only the call for k1 records an event.
  result_->DeleteItem(Velora::string(u"k3"));
  result_->DeleteItem(Velora::string(u"k1"));
  EXPECT_EQ(recorder.events, std::vector<std::string>{"removed 1 1"});
  EXPECT_EQ(Keys(*result_), Order({0, 2}));
}

struct MoveCase {
  const char* name;
  int count;
  const char16_t* key;
  int position;
  std::vector<std::string> events;
  std::vector<int> order;
};

class MoveItemTest : public ScriptListTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveItemTest, MovesWithinTheList) {
  Fill(GetParam().count);
  CollectionRecorder recorder(*result_);
  result_->MoveItem(Velora::string(GetParam().key), GetParam().position);
  EXPECT_EQ(recorder.events, GetParam().events);
  std::vector<std::u16string> order;
  for (const int i : GetParam().order) order.push_back(Name(i));
  EXPECT_EQ(Keys(*result_), order);
}

// A position equal to or past the count changes nothing; a negative one moves the item to position
// 0; each move records its from and to positions and a count of one.
INSTANTIATE_TEST_SUITE_P(
    Moves, MoveItemTest,
    ::testing::Values(MoveCase{"ToTheCountChangesNothing", 5, u"k1", 5, {}, {0, 1, 2, 3, 4}},
                      MoveCase{"BeyondTheCount", 5, u"k1", 9, {}, {0, 1, 2, 3, 4}},
                      MoveCase{"Forward", 5, u"k1", 3, {"moved 1 3 1"}, {0, 2, 3, 1, 4}},
                      MoveCase{"ToTheLast", 5, u"k0", 4, {"moved 0 4 1"}, {1, 2, 3, 4, 0}},
                      MoveCase{"NegativeCountsAsTheFirst", 5, u"k3", -2, {"moved 3 0 1"}, {3, 0, 1, 2, 4}},
                      MoveCase{"AbsentKey", 5, u"k7", 2, {}, {0, 1, 2, 3, 4}},
                      MoveCase{"SingleItem", 1, u"k0", 0, {}, {0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MmsInboxTest, DeletionFlagWatcherFiresWhenTheClientDeletes) {
  Stored(u"gone", 1);
  // The ASSERT inside the lambda leaves only the lambda; HasFatalFailure in the helper then skips
  // the pump.
  EXPECT_EQ(FlagChangesHeardAfter([] { ASSERT_EQ(mms::DeleteMms(u"gone"), 1); }), 1);
  EXPECT_EQ(result_->m_valMsgDeleted.GetValue(), 1u);
}

// The client is another program: it writes its own key, and reads what the
// reload wrote there.
TEST_F(MmsInboxTest, TheClientsOwnDeletionFlagIsHeardAndClearedByTheReload) {
  const std::string key = "Software\\BTBApps\\MMSC";
  // The flag is set by a separate process through the device tool, so the watcher must hear a
  // change the inbox did not make itself.
  EXPECT_EQ(FlagChangesHeardAfter([this, &key] {
              const auto set = velora::testing::RunProgram(velora::testing::DeviceToolCommand(
                  device_.path(), {"reg", "set", "HKLM", key, "DeleteMessage", "dword", "1"}));
              ASSERT_EQ(set.exitCode, 0) << set.err;
            }),
            1);
  EXPECT_EQ(result_->m_valMsgDeleted.GetValue(), 1u);
  // After this reload, the separate process must read the flag back as 0.
  result_->Reload(0, -1);
  const auto read = velora::testing::RunProgram(
      velora::testing::DeviceToolCommand(device_.path(), {"reg", "get", "HKLM", key, "DeleteMessage"}));
  EXPECT_EQ(read.out, "0\n") << read.err;
}

TEST_F(MmsInboxTest, ServiceReloadsItsOneResultOnEachRequest) {
  Velora::database::TBtbMsgService service;
  // The first request on an empty store answers an empty list.
  EXPECT_EQ(service.GetMessages()->GetCount(), 0u);
  Stored(u"a", 1);
  // The record stored after the first request appears on the next one, and each request hands back
  // the same result object.
  TBtbMsgQueryResult* result = service.GetMessages();
  EXPECT_EQ(result, service.GetMessages());
  EXPECT_EQ(Keys(*result), std::vector<std::u16string>{u"a"});
}

}  // namespace
