/*
 * Checks the Store, which routes each call by lifetime to one provider. Lifetime_Application goes
 * to a MemoryStorageProvider and Lifetime_Permanent to a PersistantStorageProvider. Any other
 * lifetime number has no provider and reads as empty. The tests cover whether setters report
 * acceptance per lifetime and whether the two lifetimes keep separate values under one name. They
 * also check that only permanent values survive a new Store, that binary reads follow the lifetime
 * asked for, and that application events fire at once through the store. Unique keys count per
 * store. Each test gets a fresh Store and a debug-output capture.
 */
#include "services/common/store/store.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ce/debug_output.h"
#include "services/common/store/memory_storage_provider.h"
#include "services/common/store/persistant_storage_provider.h"
#include "tests/support/device_fixture.h"

namespace {

using Velora::Services::Lifetime;
using Velora::Services::Lifetime_Application;
using Velora::Services::Lifetime_Permanent;
using Velora::Services::Store;
using velora::testing::DeviceTest;

constexpr char16_t kKey[] = u"Software\\Zeq\\Velora";
// A lifetime number with no provider, used to reach the empty fallback of every store call.
const Lifetime kNoLifetime = static_cast<Lifetime>(7);

// The length is tested first, so a zero-length value gives an empty vector without reading data,
// which may be null.
std::vector<uint8_t> Bytes(const BinaryRegistryData& data) {
  return data.length == 0 ? std::vector<uint8_t>() : std::vector<uint8_t>(data.data, data.data + data.length);
}

class StoreTest : public DeviceTest {
 protected:
  // Held by intrusive_ptr so a test can reset it to a new Store.
  boost::intrusive_ptr<Store> store_{new Store};
  ce::DebugOutputCapture quiet_{true};
};

// Each lifetime's provider is made once, so every ask returns the same pointer; dynamic_cast
// confirms its concrete type.
TEST_F(StoreTest, EachLifetimeHasOneProviderOfItsKind) {
  Velora::Services::IStorageProvider* memory = store_->GetProvider(Lifetime_Application);
  Velora::Services::IStorageProvider* permanent = store_->GetProvider(Lifetime_Permanent);
  EXPECT_NE(dynamic_cast<Velora::Services::MemoryStorageProvider*>(memory), nullptr);
  EXPECT_NE(dynamic_cast<Velora::Services::PersistantStorageProvider*>(permanent), nullptr);
  EXPECT_EQ(store_->GetProvider(Lifetime_Application), memory);
  EXPECT_EQ(store_->GetProvider(Lifetime_Permanent), permanent);
}

TEST_F(StoreTest, OtherLifetimeNumbersHaveNoProviderAndReadEmpty) {
  // For -1, 2 and the unused number, every accessor gives null, zero or an empty value instead of
  // failing.
  for (const Lifetime lifetime : {kNoLifetime, static_cast<Lifetime>(-1), static_cast<Lifetime>(2)}) {
    SCOPED_TRACE(static_cast<int>(lifetime));
    EXPECT_EQ(store_->GetProvider(lifetime), nullptr);
    EXPECT_EQ(store_->GetValueChangedEvent(lifetime, u"Volume"), nullptr);
    EXPECT_EQ(store_->GetStringValue(lifetime, u"Volume").length(), 0);
    EXPECT_EQ(store_->GetIntValue(lifetime, u"Volume"), 0);
    EXPECT_EQ(store_->GetBinaryValue(lifetime, u"Volume").length, 0);
  }
}

struct SetCase {
  const char* label;
  Lifetime lifetime;
  bool integerFirst;  // the name already holds the integer 5
  bool setString;     // else the integer 9 is set
  // The setter's expected return value.
  bool accepted;
};

class StoreSetTest : public StoreTest, public ::testing::WithParamInterface<SetCase> {};

// The setters tell native callers whether the value was taken.
TEST_P(StoreSetTest, SetterAnswersWhetherTheValueWasTaken) {
  const SetCase& c = GetParam();
  if (c.integerFirst) {
    ASSERT_TRUE(store_->SetIntValue(c.lifetime, u"Volume", 5));
  }
  const bool result = c.setString ? store_->SetStringValue(c.lifetime, u"Volume", u"loud")
                                  : store_->SetIntValue(c.lifetime, u"Volume", 9);
  EXPECT_EQ(result, c.accepted);
  if (c.accepted && c.setString) {
    EXPECT_TRUE(store_->GetStringValue(c.lifetime, u"Volume") == u"loud");
  }
  if (c.accepted && !c.setString) {
    EXPECT_EQ(store_->GetIntValue(c.lifetime, u"Volume"), 9);
  }
}

// The lifetimes differ only on a string over an integer. Memory refuses it by its kind rule. The
// registry-backed provider takes it. Any call on the unused lifetime is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreSetTest,
    ::testing::Values(SetCase{"ApplicationStringOnFreshName", Lifetime_Application, false, true, true},
                      SetCase{"ApplicationIntOnFreshName", Lifetime_Application, false, false, true},
                      SetCase{"ApplicationStringOverInt", Lifetime_Application, true, true, false},
                      SetCase{"ApplicationIntOverInt", Lifetime_Application, true, false, true},
                      SetCase{"PermanentStringOnFreshName", Lifetime_Permanent, false, true, true},
                      SetCase{"PermanentIntOnFreshName", Lifetime_Permanent, false, false, true},
                      SetCase{"PermanentStringOverInt", Lifetime_Permanent, true, true, true},
                      SetCase{"NoLifetimeString", kNoLifetime, false, true, false},
                      SetCase{"NoLifetimeInt", kNoLifetime, false, false, false}),
    [](const ::testing::TestParamInfo<SetCase>& info) { return std::string(info.param.label); });

TEST_F(StoreTest, LifetimesKeepSeparateValuesUnderOneName) {
  ASSERT_TRUE(store_->SetIntValue(Lifetime_Application, u"Volume", 3));
  ASSERT_TRUE(store_->SetIntValue(Lifetime_Permanent, u"Volume", 8));
  ASSERT_TRUE(store_->SetStringValue(Lifetime_Application, u"Title", u"memory"));
  ASSERT_TRUE(store_->SetStringValue(Lifetime_Permanent, u"Title", u"registry"));
  EXPECT_EQ(store_->GetIntValue(Lifetime_Application, u"Volume"), 3);
  EXPECT_EQ(store_->GetIntValue(Lifetime_Permanent, u"Volume"), 8);
  EXPECT_TRUE(store_->GetStringValue(Lifetime_Application, u"Title") == u"memory");
  EXPECT_TRUE(store_->GetStringValue(Lifetime_Permanent, u"Title") == u"registry");
}

// A new Store starts with an empty memory provider, so the application value reads 0. The
// permanent value is still in the registry and reads 8.
TEST_F(StoreTest, OnlyPermanentValuesOutlastTheStore) {
  ASSERT_TRUE(store_->SetIntValue(Lifetime_Application, u"Volume", 3));
  ASSERT_TRUE(store_->SetIntValue(Lifetime_Permanent, u"Volume", 8));
  store_.reset(new Store);
  EXPECT_EQ(store_->GetIntValue(Lifetime_Application, u"Volume"), 0);
  EXPECT_EQ(store_->GetIntValue(Lifetime_Permanent, u"Volume"), 8);
}

struct BinaryCase {
  const char* label;
  Lifetime lifetime;
  std::vector<uint8_t> expected;
};

class StoreBinaryTest : public StoreTest, public ::testing::WithParamInterface<BinaryCase> {};

// One name holds a binary in each lifetime; the lifetime asked for is the one read.
TEST_P(StoreBinaryTest, GetBinaryValueReadsTheLifetimeAskedFor) {
  // The registry binary is seeded directly because the persistent provider only overwrites an
  // existing binary; the memory binary goes through its provider.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
  const BYTE registryBytes[] = {1, 2, 3};
  ASSERT_EQ(RegSetValueExW(key, u"State", 0, REG_BINARY, registryBytes, sizeof registryBytes), ERROR_SUCCESS);
  RegCloseKey(key);
  const uint8_t memoryBytes[] = {9};
  ASSERT_TRUE(store_->GetProvider(Lifetime_Application)->SetBinaryValue(u"State", BinaryRegistryData(memoryBytes, 1)));

  // Permanent reads the three registry bytes, Application the one memory byte, and the unused
  // lifetime an empty vector.
  EXPECT_EQ(Bytes(store_->GetBinaryValue(GetParam().lifetime, u"State")), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Lifetimes, StoreBinaryTest,
                         ::testing::Values(BinaryCase{"Application", Lifetime_Application, {9}},
                                           BinaryCase{"Permanent", Lifetime_Permanent, {1, 2, 3}},
                                           BinaryCase{"NoLifetime", kNoLifetime, {}}),
                         [](const ::testing::TestParamInfo<BinaryCase>& info) {
                           return std::string(info.param.label);
                         });

// Memory events fire inside the setter, so no message loop is needed. The refused string set adds
// no fire, leaving 1.
TEST_F(StoreTest, MemoryEventFiresThroughTheStoreAtOnce) {
  int fired = 0;
  struct Counter {
    int* fired;
    void Changed() { ++*fired; }
  } counter{&fired};
  store_->GetValueChangedEvent(Lifetime_Application, u"Volume")->Connect(&counter, &Counter::Changed);
  // The store returns the memory provider's own event, so connecting through either reaches the
  // same handlers.
  EXPECT_EQ(store_->GetValueChangedEvent(Lifetime_Application, u"Volume"),
            store_->GetProvider(Lifetime_Application)->GetValueChangedEvent(u"Volume"));
  store_->SetIntValue(Lifetime_Application, u"Volume", 1);
  store_->SetStringValue(Lifetime_Application, u"Volume", u"refused");
  EXPECT_EQ(fired, 1);
}

// Keys are "store_" followed by a counter that starts at 0 in each Store object, so a second store
// starts again at store_0.
TEST_F(StoreTest, UniqueKeysCountFromZeroPerStore) {
  EXPECT_TRUE(store_->CreateUniqueKey() == u"store_0");
  EXPECT_TRUE(store_->CreateUniqueKey() == u"store_1");
  EXPECT_TRUE(store_->CreateUniqueKey() == u"store_2");
  Store other;
  EXPECT_TRUE(other.CreateUniqueKey() == u"store_0");
}

}  // namespace
