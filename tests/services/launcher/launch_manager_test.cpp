// The managers: their collections over one shared list, what Update stores
// or refuses, and items that outlive a re-read.
#include "services/launcher/launch_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/base/exit_handlers.h"
#include "platform/ce/registry/registry.h"
#include "tests/support/device_fixture.h"

namespace {

using namespace Zeq::Services::Launcher;

// Both roots are read under HKEY_LOCAL_MACHINE, one subkey per slot, named by its index.
constexpr char16_t kPrograms[] = u"Software\\Zeq\\Vorto\\Program";
constexpr char16_t kComposite[] = u"Software\\Zeq\\Velora\\ProgramLauncher";

// ASSERT_EQ in a void helper stops only this helper, not the calling test.
void Slot(const std::u16string& root, const std::u16string& name, const std::u16string& dispName) {
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, (root + u"\\" + name).c_str(), u"DispName", dispName.c_str()), S_OK);
}

std::u16string Stored(const std::u16string& key, const char16_t* value) {
  std::u16string text;
  if (FAILED(ce::RegistryReadString(HKEY_LOCAL_MACHINE, key.c_str(), value, &text))) return u"<none>";
  return text;
}

// Records every index OnUpdate fires with.
struct UpdateListener {
  std::vector<int32_t> fired;
  void OnUpdate(int32_t index) { fired.push_back(index); }
};

// Keeps the listener connected to the manager's OnUpdate for its own lifetime. The destructor
// disconnects it so that the singleton is not left holding a listener that no longer exists.
template <class Manager>
struct Connected {
  UpdateListener listener;
  Connected() { Manager::Instance().OnUpdate.Connect(&listener, &UpdateListener::OnUpdate); }
  ~Connected() { Manager::Instance().OnUpdate.Disconnect(&listener, &UpdateListener::OnUpdate); }
};

using LaunchManagerTest = velora::testing::DeviceTest;

struct ProgramUpdateCase {
  const char* label;
  int32_t index;
  bool stored;
  const char16_t* storedKey;  // null: nothing written
  std::vector<std::u16string> listed;
};

class ProgramUpdateTest : public velora::testing::DeviceTest,
                          public ::testing::WithParamInterface<ProgramUpdateCase> {};

// The collection is taken before Update, so the listed names show whether Update changed the
// shared list in place. OnUpdate fires with the index whether the update is stored or refused.
TEST_P(ProgramUpdateTest, StoresUnderTheSlotAndChangesTheListedEntry) {
  Slot(kPrograms, u"0", u"zero");
  Slot(kPrograms, u"1", u"one");
  auto collection = ProgramManager::Instance().GetLaunchItems();
  Connected<ProgramManager> connected;
  ProgramItem item;
  item.SetIndex(GetParam().index);
  item.SetName(u"Edited");
  item.SetPath(u"\\e.exe");
  EXPECT_EQ(ProgramManager::Instance().Update(item), GetParam().stored);
  EXPECT_EQ(connected.listener.fired, std::vector<int32_t>{GetParam().index});
  std::vector<std::u16string> listed;
  for (uint32_t i = 0; i < collection->GetCount(); ++i) listed.emplace_back(collection->GetItem(i)->GetName().view());
  EXPECT_EQ(listed, GetParam().listed);
  if (GetParam().storedKey != nullptr) {
    EXPECT_EQ(Stored(std::u16string(kPrograms) + u"\\" + GetParam().storedKey, u"DispName"), u"Edited");
    EXPECT_EQ(Stored(std::u16string(kPrograms) + u"\\" + GetParam().storedKey, u"Path"), u"\\e.exe");
  }
  // Neither refused index may leave a slot behind.
  for (const char16_t* key : {u"-1", u"9"})
    EXPECT_EQ(Stored(std::u16string(kPrograms) + u"\\" + key, u"DispName"), u"<none>");
}

// Index 5 has no listed entry yet is stored under "5", and the list stays unchanged. Index 1 is
// stored and replaces "one" in the list. Index -1 and index 9 are both refused.
INSTANTIATE_TEST_SUITE_P(Indexes, ProgramUpdateTest,
                         ::testing::Values(ProgramUpdateCase{"Listed", 1, true, u"1", {u"zero", u"Edited"}},
                                           ProgramUpdateCase{"Unmatched", 5, true, u"5", {u"zero", u"one"}},
                                           ProgramUpdateCase{"MinusOne", -1, false, nullptr, {u"zero", u"one"}},
                                           ProgramUpdateCase{"BeyondTheSlots", 9, false, nullptr, {u"zero", u"one"}}),
                         [](const ::testing::TestParamInfo<ProgramUpdateCase>& info) {
                           return std::string(info.param.label);
                         });

// No slot exists under the root, so nothing is stored and Update answers false, yet OnUpdate still
// fires with 0.
TEST_F(LaunchManagerTest, AMissingRootStoresNothing) {
  Connected<ProgramManager> connected;
  ProgramItem item;
  item.SetIndex(0);
  item.SetName(u"Edited");
  EXPECT_FALSE(ProgramManager::Instance().Update(item));
  EXPECT_EQ(Stored(std::u16string(kPrograms) + u"\\0", u"DispName"), u"<none>");
  EXPECT_EQ(connected.listener.fired, std::vector<int32_t>{0});
}

// With IsReadOnly set to 1 on slot 0, the update there is refused and both the stored and listed
// names stay "locked". Slot 1 takes the edit. Both attempts fire OnUpdate.
TEST_F(LaunchManagerTest, ACompositeEntryStoredReadOnlyIsRefusedAndKeepsItsFlag) {
  Slot(kComposite, u"0", u"locked");
  Slot(kComposite, u"1", u"open");
  RegistrySetDWORD(HKEY_LOCAL_MACHINE, (std::u16string(kComposite) + u"\\0").c_str(), u"IsReadOnly", 1);
  auto collection = CompositeManager::Instance().GetLaunchItems();
  Connected<CompositeManager> connected;
  CompositeItem item;
  item.SetName(u"Edited");
  item.SetIndex(0);
  EXPECT_FALSE(CompositeManager::Instance().Update(item));
  item.SetIndex(1);
  EXPECT_TRUE(CompositeManager::Instance().Update(item));
  EXPECT_EQ(connected.listener.fired, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(Stored(std::u16string(kComposite) + u"\\0", u"DispName"), u"locked");
  EXPECT_EQ(Stored(std::u16string(kComposite) + u"\\1", u"DispName"), u"Edited");
  EXPECT_EQ(collection->GetItem(0)->GetName(), u"locked");
  EXPECT_TRUE(collection->GetItem(0)->GetReadOnly());
  EXPECT_EQ(collection->GetItem(1)->GetName(), u"Edited");
  EXPECT_FALSE(collection->GetItem(1)->GetReadOnly());
}

// Listens on Debug::OnTrace, so a refusal must produce exactly this one assertion trace, while
// Update answers false and OnUpdate still fires with 2.
template <class Manager, class Item>
void ExpectRefused(const char* label) {
  std::vector<std::u16string> traces;
  const auto trace = [&traces](std::u16string_view text) { traces.emplace_back(text); };
  const nuvex::ConnectionId connection = nuvex::Debug::OnTrace.Connect(trace);
  Connected<Manager> connected;
  Item item;
  item.SetIndex(2);
  EXPECT_FALSE(Manager::Instance().Update(item)) << label;
  EXPECT_EQ(connected.listener.fired, std::vector<int32_t>{2}) << label;
  EXPECT_EQ(traces,
            std::vector<std::u16string>{
                u"Assertion failed: !\"it should never happened.\", file services\\launcher\\SourceAccess, line 82"})
      << label;
  nuvex::Debug::OnTrace.Disconnect(connection);
}

TEST_F(LaunchManagerTest, ListsWithoutAWriterRefuseEveryUpdate) {
  ExpectRefused<ProgramFolderManager, ProgramFolderItem>("folder");
  ExpectRefused<OperatorManager, OperatorItem>("operator");
  ExpectRefused<PhoneManager, PhoneItem>("phone");
}

// Even with a count of 0, GetItem(0) yields an item rather than null, and its index is -1.
TEST_F(LaunchManagerTest, ThePhoneListIsEmptyAndItsEmptyItemBelongsToNoOne) {
  auto collection = PhoneManager::Instance().GetLaunchItems();
  EXPECT_EQ(collection->GetCount(), 0u);
  PhoneItem* empty = collection->GetItem(0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetIndex(), -1);
}

// Index 1 and 0xFFFFFFFF both lie outside the one-entry list. The scribbles made on the first pass
// must be gone on the second, and they must not reach entry 0 or add to the manager's items.
TEST_F(LaunchManagerTest, OutsideTheListTheEmptyItemIsResetBeforeEachAnswer) {
  Slot(kComposite, u"0", u"zero");
  auto collection = CompositeManager::Instance().GetLaunchItems();
  ASSERT_EQ(collection->GetCount(), 1u);
  for (const uint32_t index : {1u, static_cast<uint32_t>(-1)}) {
    CompositeItem* empty = collection->GetItem(index);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetName(), u"");
    EXPECT_EQ(empty->GetIndex(), -1);
    EXPECT_EQ(empty->GetPath(), u"");
    EXPECT_FALSE(empty->GetReadOnly());
    empty->SetName(u"scribbled");
    empty->SetIndex(0);
    empty->SetReadOnly(true);
  }
  EXPECT_EQ(collection->GetItem(0)->GetName(), u"zero");
  EXPECT_EQ(CompositeManager::Instance().GetItems().size(), 1u);
}

// The older collection, taken before the re-read, also shows "second" and "added", so distinct
// collections read one list shared by the manager.
TEST_F(LaunchManagerTest, EveryCollectionOfAManagerShowsTheLatestRead) {
  Slot(kComposite, u"0", u"first");
  auto older = CompositeManager::Instance().GetLaunchItems();
  Slot(kComposite, u"0", u"second");
  Slot(kComposite, u"1", u"added");
  auto newer = CompositeManager::Instance().GetLaunchItems();
  EXPECT_NE(older, newer);
  for (const auto& collection : {older, newer}) {
    ASSERT_EQ(collection->GetCount(), 2u);
    EXPECT_EQ(collection->GetItem(0)->GetName(), u"second");
    EXPECT_EQ(collection->GetItem(1)->GetName(), u"added");
  }
}

// Run under the address sanitizer too: a held item must stay a live object.
TEST_F(LaunchManagerTest, AHeldItemOutlivesAReReadThatDropsIt) {
  Slot(kComposite, u"0", u"zero");
  Slot(kComposite, u"1", u"one");
  auto collection = CompositeManager::Instance().GetLaunchItems();
  const std::shared_ptr<CompositeItem> held = collection->GetShared(1);
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, (std::u16string(kComposite) + u"\\1").c_str()), ERROR_SUCCESS);
  CompositeManager::Instance().GetLaunchItems();
  EXPECT_EQ(collection->GetCount(), 1u);
  EXPECT_EQ(held->GetName(), u"one");
  held->SetName(u"still mine");
  EXPECT_EQ(collection->GetItem(0)->GetName(), u"zero");
}

// The exit handler each list registers when it is made ends it before main
// returns: an item that no holder shares goes then, not after main, and a
// list asked for again is read anew and ends at the next exit too.
TEST_F(LaunchManagerTest, EndingTheManagersLetsGoOfTheirItemsAndTheNextUseReadsAnew) {
  Slot(kComposite, u"0", u"zero");
  Slot(kPrograms, u"0", u"program");
  // The collection returned here is a temporary that goes at the end of the statement, so only the
  // manager still holds this item and the weak pointer can expire.
  const std::weak_ptr<CompositeItem> unheld = CompositeManager::Instance().GetLaunchItems()->GetShared(0);
  const std::shared_ptr<ProgramItem> held = ProgramManager::Instance().GetLaunchItems()->GetShared(0);
  ASSERT_FALSE(unheld.expired());
  ASSERT_NE(held, nullptr);
  // The rename comes after the first read, so only a read made after the exit handlers can see it.
  Slot(kComposite, u"0", u"renamed");

  Velora::RunExitHandlers(nullptr);

  EXPECT_TRUE(unheld.expired());
  // The program item survives the handlers with this test as its sole owner and keeps the name it
  // was read with.
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_EQ(held->GetName(), u"program");
  EXPECT_TRUE(CompositeManager::Instance().GetItems().empty()) << "nothing read before the next GetLaunchItems";
  auto again = CompositeManager::Instance().GetLaunchItems();
  ASSERT_EQ(again->GetCount(), 1u);
  EXPECT_EQ(again->GetItem(0)->GetName(), u"renamed");

  // Dropping the only collection leaves the manager as the sole holder again, so the handler
  // registered by the new read must release this item too.
  const std::weak_ptr<CompositeItem> remade = again->GetShared(0);
  again.reset();
  Velora::RunExitHandlers(nullptr);
  EXPECT_TRUE(remade.expired());
}

}  // namespace
