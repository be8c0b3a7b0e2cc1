// The watched registry value: reads through its reader, writes through its
// setter and unconverter, and a change event that reaches the UI thread once
// per report and never after the value is gone.
#include "services/machine_status/registryvalue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/dispatch/ui_thread.h"
#include "platform/nuvex/debug.h"
#include "tests/services/machine_status/machine_status_fixture.h"

namespace {

using Velora::Services::RegistryValue;
using velora::testing::MachineStatusTest;

constexpr char16_t kKey[] = u"Software\\Velora\\Values";

// Each call makes a new RegistryKey, so every RegistryValue in these tests opens the key on its
// own.
std::shared_ptr<RegistryKey> Key() { return std::make_shared<RegistryKey>(HKEY_CURRENT_USER, kKey); }

void Store(const char16_t* name, DWORD value) {
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, name, value), S_OK);
}

// The result of the read is not checked. value starts at 0xDEAD, and that is what is returned if
// the call leaves it untouched.
DWORD Stored(const char16_t* name) {
  DWORD value = 0xDEAD;
  RegistryGetDWORD(HKEY_CURRENT_USER, kKey, name, &value);
  return value;
}

// A native listener that notes what it read, and on which thread.
struct Listener {
  explicit Listener(RegistryValue<unsigned int>* read) : value(read) {}
  RegistryValue<unsigned int>* value;
  std::vector<unsigned int> values;
  bool allOnUiThread = true;

  // Reads the value when the change is delivered, not from the event itself, so values records
  // what GetValue gave on the UI thread at that moment.
  void OnChanged() {
    values.push_back(value->GetValue());
    allOnUiThread = allOnUiThread && OnUiThread();
  }
};

class RegistryValueTest : public MachineStatusTest {
 protected:
  // A change written by another thread, as the phone's programs write.
  static void StoreElsewhere(const char16_t* name, DWORD value) {
    // join() returns only after the write has finished, so the change is already in the registry
    // when the caller goes on.
    std::thread writer([=] { RegistrySetDWORD(HKEY_CURRENT_USER, kKey, name, value); });
    writer.join();
  }
};

TEST_F(RegistryValueTest, AListenerHearsEachChangeOnceOnTheUiThreadWithTheNewValue) {
  RegistryValue<unsigned int> value(Key(), u"Level");
  Listener listener(&value);
  value.OnValueChanged.Connect(&listener, &Listener::OnChanged);
  StoreElsewhere(u"Level", 7);
  // Each change is pumped on its own, so both 7 and 8 are delivered. An empty queue afterwards
  // shows that no change was queued twice.
  Pump(1);
  StoreElsewhere(u"Level", 8);
  Pump(1);
  WaitForReportsSoFar();
  EXPECT_EQ(dispatcher_.QueuedCount(), 0u);
  EXPECT_EQ(listener.values, (std::vector<unsigned int>{7, 8}));
  EXPECT_TRUE(listener.allOnUiThread);
}

TEST_F(RegistryValueTest, TwoListenersShareOneSubscriptionThatOutlivesThem) {
  RegistryValue<unsigned int> value(Key(), u"Level");
  Listener first(&value), second(&value);
  value.OnValueChanged.Connect(&first, &Listener::OnChanged);
  value.OnValueChanged.Connect(&second, &Listener::OnChanged);
  Store(u"Level", 3);
  WaitForReportsSoFar();
  // Two listeners still get one queued item for the change, and a single pump gives 3 to both of
  // them.
  EXPECT_EQ(dispatcher_.QueuedCount(), 1u);
  Pump(1);
  EXPECT_EQ(first.values, (std::vector<unsigned int>{3}));
  EXPECT_EQ(second.values, (std::vector<unsigned int>{3}));

  value.OnValueChanged.Disconnect(&first, &Listener::OnChanged);
  value.OnValueChanged.Disconnect(&second, &Listener::OnChanged);
  Store(u"Level", 4);
  WaitForReportsSoFar();
  // With both listeners gone, the change still queues one item, because the subscription stays in
  // place. Pumping it reaches no one, so first keeps its single value.
  EXPECT_EQ(dispatcher_.QueuedCount(), 1u);
  Pump(1);
  EXPECT_EQ(first.values.size(), 1u);
}

TEST_F(RegistryValueTest, DestroyingTheValueDropsItsQueuedChangeAndEndsItsWatch) {
  Listener listener(nullptr);
  {
    RegistryValue<unsigned int> value(Key(), u"Level");
    // The listener is created first so that it outlives the value. Its pointer can only be set
    // once the value exists.
    listener.value = &value;
    value.OnValueChanged.Connect(&listener, &Listener::OnChanged);
    Store(u"Level", 5);
    WaitForReportsSoFar();
    ASSERT_EQ(dispatcher_.QueuedCount(), 1u);
  }
  // The change queued before destruction is dropped rather than delivered, and a later write
  // queues nothing.
  PumpWaiting();
  EXPECT_TRUE(listener.values.empty());
  EXPECT_EQ(dispatcher_.QueuedCount(), 0u);
  Store(u"Level", 6);
  WaitForReportsSoFar();
  EXPECT_EQ(dispatcher_.QueuedCount(), 0u);
}

TEST_F(RegistryValueTest, AValueShowsAnotherWritersValueOnceItsKeyExists) {
  const RegistryValue<unsigned int> value(Key(), u"Level", 42u);
  EXPECT_EQ(value.GetValue(), 42u);
  EXPECT_FALSE(value.GetExists());
  StoreElsewhere(u"Level", 9);
  // Another thread's write shows at once, without pumping the dispatcher, and replaces the default
  // of 42.
  EXPECT_EQ(value.GetValue(), 9u);
  EXPECT_TRUE(value.GetExists());
}

// Test converters: the setter notes its calls and what was stored then, so
// that the order of setter and write shows.
std::vector<std::string> g_calls;
unsigned int Doubled(const unsigned int& stored) { return stored * 2; }
// Writes stored plus requested, so a stored 10 and a request for 5 give 15.
unsigned int AddRequested(const unsigned int& stored, const unsigned int& requested) {
  g_calls.push_back("unconverter " + std::to_string(stored) + " " + std::to_string(requested));
  return stored + requested;
}
void NoteSetter(const unsigned int& requested) {
  // Records the stored value when it is called, which shows whether the setter ran before or after
  // the write.
  g_calls.push_back("setter " + std::to_string(requested) + " stored " + std::to_string(Stored(u"Level")));
}
bool IsOdd(const unsigned int& stored) { return stored % 2 != 0; }

TEST_F(RegistryValueTest, TheSetterRunsFirstAndTheUnconverterGetsTheStoredValue) {
  g_calls.clear();
  Store(u"Level", 10);
  RegistryValue<unsigned int> value(Key(), u"Level", &Doubled, &AddRequested, &NoteSetter);
  EXPECT_TRUE(value.SetValue(5));
  // The setter sees the stored 10 before the unconverter runs. The unconverter gets 10 and 5 and
  // writes 15, which GetValue reads back through Doubled as 30.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"setter 5 stored 10", "unconverter 10 5"}));
  EXPECT_EQ(Stored(u"Level"), 15u);
  EXPECT_EQ(value.GetValue(), 30u);
}

TEST_F(RegistryValueTest, WithNothingStoredTheUnconverterGetsTheDefault) {
  g_calls.clear();
  RegistryValue<unsigned int> value(Key(), u"Level", &Doubled, &AddRequested, 100u);
  EXPECT_EQ(value.GetValue(), 200u);
  EXPECT_TRUE(value.SetValue(1));
  // With nothing stored, the unconverter gets the default of 100, giving 101. There is no setter,
  // so that is the only call.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"unconverter 100 1"}));
  EXPECT_EQ(Stored(u"Level"), 101u);
}

TEST_F(RegistryValueTest, ASetterAloneActsAndWritesNothing) {
  g_calls.clear();
  RegistryValue<unsigned int, unsigned int> value(Key(), u"Level", &Doubled, &NoteSetter);
  // Given a converter and a setter only, SetValue runs the setter once and still returns false,
  // and the value never comes to exist.
  EXPECT_FALSE(value.SetValue(3));
  EXPECT_EQ(g_calls.size(), 1u);
  EXPECT_FALSE(value.GetExists());
}

// Assertion reports of the engine, as texts.
class Reports {
 public:
  // Subscribes for the object's lifetime only, so each block below sees just the reports made
  // inside it.
  Reports() : id_(nuvex::Debug::OnTrace.Connect([this](std::u16string_view text) { texts_.emplace_back(text); })) {}
  ~Reports() { nuvex::Debug::OnTrace.Disconnect(id_); }
  const std::vector<std::u16string>& texts() const { return texts_; }

 private:
  std::vector<std::u16string> texts_;
  nuvex::ConnectionId id_;
};

TEST_F(RegistryValueTest, AReadOnlyValueWritesNothingAndReportsUnlessItIsAPlainCount) {
  Store(u"Level", 1);
  {
    const Reports reports;
    RegistryValue<unsigned int, bool> flag(Key(), u"Level", &IsOdd);
    EXPECT_FALSE(flag.SetValue(false));
    // A bool value with only a converter refuses the write and reports an assertion. A value with
    // only a converter of the same type refuses as well, but reports nothing.
    EXPECT_EQ(reports.texts(),
              std::vector<std::u16string>{u"Assertion failed: _unconverter != NULL || _setter != NULL, file "
                                          u"services\\machine_status\\registryvalue, line 170"});
  }
  {
    const Reports reports;
    RegistryValue<unsigned int> count(Key(), u"Level", &Doubled);
    EXPECT_FALSE(count.SetValue(8));
    EXPECT_TRUE(reports.texts().empty());
  }
  // Neither refused write touched the stored 1.
  EXPECT_EQ(Stored(u"Level"), 1u);
}

TEST_F(RegistryValueTest, APlainDwordReadsZeroWhenAbsentAndWritesWhatItIsGiven) {
  RegistryValue<unsigned int> value(Key(), u"Level");
  // An absent plain value reads as 0, and a write stores the given number unchanged.
  EXPECT_EQ(value.GetValue(), 0u);
  EXPECT_TRUE(value.SetValue(5));
  EXPECT_EQ(Stored(u"Level"), 5u);
}

TEST(RegistryValueWithoutDispatcherTest, ConstructionThrows) {
  velora::testing::TempDeviceRoot device;
  // Only a TempDeviceRoot is set up here, without the MachineStatusTest fixture used by the tests
  // above, and construction throws.
  EXPECT_THROW(RegistryValue<unsigned int>(Key(), u"Level"), std::exception);
}

}  // namespace
