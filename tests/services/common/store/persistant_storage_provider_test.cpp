/*
 * Checks the registry-backed storage provider, which keeps values under the current user's
 * Software\Zeq\Velora key as registry values of their kind and reports changes through the UI
 * dispatcher. DeviceTest cases check reads and writes against the registry directly. StoreUiTest
 * cases run a message loop and use the velora-device tool to write from another process. Reports
 * are awaited by writing Marker last, pumping until its listener fires, then calling PumpWaiting.
 * Counts read afterwards therefore cover the earlier writes. The last two tests check that a
 * destroyed provider's queued and later reports run no handler.
 */
#include "services/common/store/persistant_storage_provider.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>
#include <memory>
#include <thread>

#include "foundation/dispatch/dispatcher.h"
#include "services/common/store/store.h"
#include "tests/services/common/store/store_listener.h"
#include "tests/services/common/store/store_ui_fixture.h"
#include "tests/support/device_fixture.h"

namespace {

using Velora::Services::Lifetime_Permanent;
using Velora::Services::PersistantStorageProvider;
using Velora::Services::Store;
using velora::testing::ChangeListener;
using velora::testing::DeviceTest;
using velora::testing::StoreUiTest;

// The key the provider writes under, repeated here so tests can read types and seed raw values
// themselves.
constexpr char16_t kKey[] = u"Software\\Zeq\\Velora";

// Asks only for a value's stored type, passing no data buffer; gives REG_NONE when the key cannot
// be opened.
DWORD RegistryType(const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, 0, &key) != ERROR_SUCCESS) return REG_NONE;
  DWORD type = REG_NONE;
  DWORD size = 0;
  RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
  RegCloseKey(key);
  return type;
}

using PersistantStorageProviderTest = DeviceTest;

// A string becomes REG_SZ and an integer REG_DWORD; the negative -7 and the non-ASCII title both
// read back unchanged.
TEST_F(PersistantStorageProviderTest, ValuesAreRegistryValuesOfTheirKind) {
  PersistantStorageProvider provider;
  ASSERT_TRUE(provider.SetStringValue(u"Title", u"Velora \u4E2D"));
  ASSERT_TRUE(provider.SetIntValue(u"Volume", -7));
  EXPECT_EQ(RegistryType(u"Title"), static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(RegistryType(u"Volume"), static_cast<DWORD>(REG_DWORD));
  EXPECT_TRUE(provider.GetStringValue(u"Title") == u"Velora \u4E2D");
  EXPECT_EQ(provider.GetIntValue(u"Volume"), -7);
}

// Nothing is written first; each getter still gives its kind's empty value, and the binary has a
// null data pointer.
TEST_F(PersistantStorageProviderTest, MissingValuesReadEmptyEvenWithoutTheKey) {
  PersistantStorageProvider provider;
  EXPECT_EQ(provider.GetIntValue(u"Volume"), 0);
  EXPECT_EQ(provider.GetStringValue(u"Title").length(), 0);
  const BinaryRegistryData binary = provider.GetBinaryValue(u"State");
  EXPECT_EQ(binary.length, 0);
  EXPECT_EQ(binary.data, nullptr);
}

// The provider takes a binary write only over an existing registry binary, so the test seeds a
// one-byte REG_BINARY through the registry API itself.
TEST_F(PersistantStorageProviderTest, BinaryWritesOverwriteAnExistingBinaryOnly) {
  PersistantStorageProvider provider;
  const uint8_t bytes[] = {4, 5};
  // Refused: no value named State exists yet.
  EXPECT_FALSE(provider.SetBinaryValue(u"State", BinaryRegistryData(bytes, 2)));
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
  const BYTE seed[] = {1};
  ASSERT_EQ(RegSetValueExW(key, u"State", 0, REG_BINARY, seed, 1), ERROR_SUCCESS);
  RegCloseKey(key);

  // Now accepted, replacing the one-byte seed with both bytes.
  EXPECT_TRUE(provider.SetBinaryValue(u"State", BinaryRegistryData(bytes, 2)));
  const BinaryRegistryData read = provider.GetBinaryValue(u"State");
  ASSERT_EQ(read.length, 2);
  EXPECT_EQ(read.data[1], 5);
}

// With only a DeviceTest and no UI dispatcher fixture, asking for a change event throws instead of
// returning one.
TEST_F(PersistantStorageProviderTest, WatchingNeedsARegisteredDispatcher) {
  PersistantStorageProvider provider;
  EXPECT_ANY_THROW(provider.GetValueChangedEvent(u"Volume"));
}

// The done-when: another program's write reaches listeners once, on
// the UI thread, and the listener reads the new value itself.
TEST_F(StoreUiTest, ValueSetByAnotherProgramFiresOnceOnTheUiThread) {
  boost::intrusive_ptr<Store> store(new Store);
  ChangeListener changed, marker;
  int readInListener = -1;
  // Reads the value from inside its handler through the store, since the event carries no value.
  struct Reader {
    Store* store;
    int* read;
    void Changed() { *read = store->GetIntValue(Lifetime_Permanent, u"NAME"); }
  } reader{store.get(), &readInListener};
  changed.Watch(store->GetValueChangedEvent(Lifetime_Permanent, u"NAME"));
  store->GetValueChangedEvent(Lifetime_Permanent, u"NAME")->Connect(&reader, &Reader::Changed);
  marker.Watch(store->GetValueChangedEvent(Lifetime_Permanent, u"Marker"));

  // Exit code 0 means the tool wrote the dword 5 under NAME in the shared registry.
  ASSERT_EQ(SetFromAnotherProgram("NAME", "dword", "5"), 0);
  // Reports arrive in write order: once the later write is seen, every
  // report of the first has been queued.
  ASSERT_EQ(SetFromAnotherProgram("Marker", "dword", "1"), 0);
  ASSERT_TRUE(PumpUntil([&] { return marker.count() > 0; }));
  PumpWaiting();

  ASSERT_EQ(changed.count(), 1);
  // The handler ran on this test thread, which is the one pumping the message loop.
  EXPECT_EQ(changed.threads[0], std::this_thread::get_id());
  EXPECT_EQ(readInListener, 5);
}

// One instantiation: its test-name label, how many equal writes to make, and whether they use the
// string or the integer setter.
struct OwnWrite {
  const char* label;
  int writes;
  bool asString;
};

class OwnWriteTest : public StoreUiTest, public ::testing::WithParamInterface<OwnWrite> {};

// This program's own writes are reported like anyone's: later, through the
// dispatcher, once per write (also when the value stays the same).
TEST_P(OwnWriteTest, OwnWritesFireThroughTheDispatcherOncePerWrite) {
  boost::intrusive_ptr<Store> store(new Store);
  ChangeListener changed, marker;
  changed.Watch(store->GetValueChangedEvent(Lifetime_Permanent, u"Volume"));
  marker.Watch(store->GetValueChangedEvent(Lifetime_Permanent, u"Marker"));
  for (int i = 0; i < GetParam().writes; ++i) {
    ASSERT_TRUE(GetParam().asString ? store->SetStringValue(Lifetime_Permanent, u"Volume", u"same")
                                    : store->SetIntValue(Lifetime_Permanent, u"Volume", 3));
  }
  // Right after the setters nothing has fired: reports wait for the dispatcher instead of running
  // inside the setter.
  EXPECT_EQ(changed.count(), 0) << "fired inside the setter";
  // Marker is this program's own write too, so its report comes after the Volume reports.
  ASSERT_TRUE(store->SetIntValue(Lifetime_Permanent, u"Marker", 1));
  ASSERT_TRUE(PumpUntil([&] { return marker.count() > 0; }));
  PumpWaiting();

  EXPECT_EQ(changed.count(), GetParam().writes);
  for (const auto& thread : changed.threads) EXPECT_EQ(thread, std::this_thread::get_id());
}

// One write through each setter, then two and three equal writes, to show repeats are not merged.
INSTANTIATE_TEST_SUITE_P(Writes, OwnWriteTest,
                         ::testing::Values(OwnWrite{"OneInt", 1, false}, OwnWrite{"OneString", 1, true},
                                           OwnWrite{"EqualIntTwice", 2, false}, OwnWrite{"EqualStringThrice", 3, true}),
                         [](const ::testing::TestParamInfo<OwnWrite>& info) { return std::string(info.param.label); });

// A second ask must return the same event and add no second watch, so one outside write gives one
// fire, not two.
TEST_F(StoreUiTest, AskingTwiceForAnEventWatchesTheValueOnce) {
  PersistantStorageProvider provider;
  zentrix::event<void()>* event = provider.GetValueChangedEvent(u"Volume");
  ASSERT_EQ(provider.GetValueChangedEvent(u"Volume"), event);
  ChangeListener changed, marker;
  changed.Watch(event);
  marker.Watch(provider.GetValueChangedEvent(u"Marker"));

  ASSERT_EQ(SetFromAnotherProgram("Volume", "dword", "2"), 0);
  ASSERT_EQ(SetFromAnotherProgram("Marker", "dword", "1"), 0);
  ASSERT_TRUE(PumpUntil([&] { return marker.count() > 0; }));
  PumpWaiting();
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(StoreUiTest, DestroyingTheProviderDropsReportsStillQueued) {
  static int fired = 0;
  fired = 0;
  // fired is static because the handler is a captureless lambda turned into a function pointer by
  // unary plus; it is reset since a static outlives a single run.
  auto provider = std::make_unique<PersistantStorageProvider>();
  provider->GetValueChangedEvent(u"Volume")->Connect(+[] { ++fired; });
  ASSERT_TRUE(provider->SetIntValue(u"Volume", 1));
  MSG wakeUp;
  // Holds back the dispatcher's wake-up message, so the set's report stays queued while the
  // provider is destroyed.
  ASSERT_TRUE(TakeWakeUp(&wakeUp));
  // One queued entry: the report of the single set.
  ASSERT_EQ(dispatcher_.QueuedCount(), 1u);

  provider.reset();
  // Delivering the held wake-up after destruction must run no handler and leave nothing queued.
  DispatchMessageW(&wakeUp);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(dispatcher_.QueuedCount(), 0u);
}

TEST_F(StoreUiTest, DestroyingTheProviderEndsItsWatches) {
  static int fired = 0;
  fired = 0;
  auto gone = std::make_unique<PersistantStorageProvider>();
  gone->GetValueChangedEvent(u"Volume")->Connect(+[] { ++fired; });
  gone.reset();
  PersistantStorageProvider alive;
  ChangeListener marker;
  marker.Watch(alive.GetValueChangedEvent(u"Marker"));
  // A report of the ended watch would be queued, if never run.
  int posts = 0;
  // Counts wake-ups posted during the two outside writes; 1 means only Marker's report was queued,
  // so the ended Volume watch queued none.
  const int counting = dispatcher_.ConnectWakeUp([&posts] { ++posts; });

  ASSERT_EQ(SetFromAnotherProgram("Volume", "dword", "4"), 0);
  ASSERT_EQ(SetFromAnotherProgram("Marker", "dword", "1"), 0);
  ASSERT_TRUE(PumpUntil([&] { return marker.count() > 0; }));
  PumpWaiting();
  dispatcher_.DisconnectWakeUp(counting);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(marker.count(), 1);
  EXPECT_EQ(posts, 1);
}

}  // namespace
