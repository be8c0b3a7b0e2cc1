/*
 * Checks the in-memory storage provider's rules for named values. A name takes the kind (string,
 * integer or binary) of its first accepted set and refuses sets of another kind. Every accepted
 * set fires that name's change event. Events are per exact, case-sensitive name. Absent names read
 * as empty or zero, and binary reads hand out separate buffers. The parameterised suites drive
 * SetOfKind and HoldsKind over every ordered pair of kinds and over each single kind, with a
 * ChangeListener counting fires. Tests that touch logging hold a DebugOutputCapture, and one test
 * asserts the exact integer trace it collects.
 */
#include "services/common/store/memory_storage_provider.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ce/debug_output.h"
#include "tests/services/common/store/store_listener.h"

namespace {

using Velora::Services::MemoryStorageProvider;
using velora::testing::ChangeListener;

// The three value kinds a provider stores; each is one half of a KindPair and also the parameter
// of the repeat suite.
enum class Kind { String, Int, Binary };

// Builds the generated test names: String then Int gives "stringThenint". The trailing return only
// serves values outside the three enumerators.
const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::String: return "string";
    case Kind::Int: return "int";
    case Kind::Binary: return "binary";
  }
  return "?";
}

// The binary payload shared by SetOfKind and HoldsKind; HoldsKind compares exactly three bytes, so
// this array's length must stay 3.
const uint8_t kBytes[] = {0xB1, 0x00, 0x7F};

// Sets a value of the kind that differs from any other kind's value.
bool SetOfKind(MemoryStorageProvider& provider, const Velora::string& name, Kind kind) {
  switch (kind) {
    case Kind::String: return provider.SetStringValue(name, u"text");
    case Kind::Int: return provider.SetIntValue(name, 5);
    case Kind::Binary: return provider.SetBinaryValue(name, BinaryRegistryData(kBytes, sizeof kBytes));
  }
  return false;
}

// Whether the name reads back the value SetOfKind stores for the kind.
bool HoldsKind(MemoryStorageProvider& provider, const Velora::string& name, Kind kind) {
  switch (kind) {
    case Kind::String: return provider.GetStringValue(name) == u"text";
    case Kind::Int: return provider.GetIntValue(name) == 5;
    case Kind::Binary: {
      const BinaryRegistryData data = provider.GetBinaryValue(name);
      // The length is checked first, so the three-byte comparison never reads past a shorter
      // buffer.
      return data.length == 3 &&
             std::vector<uint8_t>(data.data, data.data + 3) == std::vector<uint8_t>(kBytes, kBytes + 3);
    }
  }
  return false;
}

struct KindPair {
  Kind first;
  Kind second;
};

class MemoryKindTest : public ::testing::TestWithParam<KindPair> {
 protected:
  // Collects whatever the provider writes to the debug output while a case runs; no case here
  // reads it.
  ce::DebugOutputCapture quiet_{true};
};

// A name keeps the kind of its first value: a set of another kind is refused
// without storing or firing, a set of the same kind is taken and fires.
TEST_P(MemoryKindTest, NameKeepsItsFirstKind) {
  const auto [first, second] = GetParam();
  MemoryStorageProvider provider;
  ChangeListener listener;
  // Connected before the first set, so that set is fire 1 and the second set, if taken, is fire 2.
  listener.Watch(provider.GetValueChangedEvent(u"Mode"));
  ASSERT_TRUE(SetOfKind(provider, u"Mode", first));
  const bool sameKind = first == second;

  // Example, String then Int: the int set returns false, the name still reads "text", the listener
  // counted 1 fire, and GetIntValue gives something other than 5.
  EXPECT_EQ(SetOfKind(provider, u"Mode", second), sameKind);
  EXPECT_TRUE(HoldsKind(provider, u"Mode", first));
  EXPECT_EQ(listener.count(), sameKind ? 2 : 1);
  // Only checked for differing kinds, since for a same-kind pair the second value is the first
  // value.
  if (!sameKind) {
    EXPECT_FALSE(HoldsKind(provider, u"Mode", second));
  }
}

// All nine ordered pairs, the three same-kind pairs included, with the first kind as the outer
// loop.
std::vector<KindPair> AllKindPairs() {
  std::vector<KindPair> pairs;
  for (Kind first : {Kind::String, Kind::Int, Kind::Binary}) {
    for (Kind second : {Kind::String, Kind::Int, Kind::Binary}) pairs.push_back({first, second});
  }
  return pairs;
}

INSTANTIATE_TEST_SUITE_P(Kinds, MemoryKindTest, ::testing::ValuesIn(AllKindPairs()),
                         [](const ::testing::TestParamInfo<KindPair>& info) {
                           return std::string(KindName(info.param.first)) + "Then" + KindName(info.param.second);
                         });

// Reads the refused kind's getter directly: a string read of a name holding an integer has length
// 0.
TEST(MemoryStorageProviderTest, IntegerThenStringKeepsTheIntegerAndReadsNoString) {
  ce::DebugOutputCapture quiet(true);
  MemoryStorageProvider provider;
  ASSERT_TRUE(provider.SetIntValue(u"Volume", 5));
  EXPECT_FALSE(provider.SetStringValue(u"Volume", u"loud"));
  EXPECT_EQ(provider.GetStringValue(u"Volume").length(), 0);
  EXPECT_EQ(provider.GetIntValue(u"Volume"), 5);
}

class MemoryRepeatTest : public ::testing::TestWithParam<Kind> {
 protected:
  ce::DebugOutputCapture quiet_{true};
};

// Listeners read the value themselves, so every set is reported, equal or not.
TEST_P(MemoryRepeatTest, EverySetOfAnEqualValueFires) {
  MemoryStorageProvider provider;
  ChangeListener listener;
  listener.Watch(provider.GetValueChangedEvent(u"Same"));
  ASSERT_TRUE(SetOfKind(provider, u"Same", GetParam()));
  ASSERT_TRUE(SetOfKind(provider, u"Same", GetParam()));
  ASSERT_TRUE(SetOfKind(provider, u"Same", GetParam()));
  // The count starts with the first set on a name that held nothing; the two equal sets after it
  // still add one fire each.
  EXPECT_EQ(listener.count(), 3);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MemoryRepeatTest, ::testing::Values(Kind::String, Kind::Int, Kind::Binary),
                         [](const ::testing::TestParamInfo<Kind>& info) { return KindName(info.param); });

// GetValueChangedEvent hands out one event per exact name and gives one even before the name holds
// any value.
TEST(MemoryStorageProviderTest, EventsAreOnePerNameAndFireOnlyForTheirName) {
  MemoryStorageProvider provider;
  zentrix::event<void()>* volume = provider.GetValueChangedEvent(u"Volume");
  EXPECT_EQ(provider.GetValueChangedEvent(u"Volume"), volume);
  EXPECT_NE(provider.GetValueChangedEvent(u"volume"), volume) << "names compare case-sensitively";
  ChangeListener volumeListener, otherListener;
  volumeListener.Watch(volume);
  otherListener.Watch(provider.GetValueChangedEvent(u"volume"));

  // Only the set name's event fires; "volume" differs from it by case alone and stays at 0.
  ASSERT_TRUE(provider.SetStringValue(u"Volume", u"x"));
  EXPECT_EQ(volumeListener.count(), 1);
  EXPECT_EQ(otherListener.count(), 0);
}

// Names that differ in case are separate entries, so each takes its own kind: an int under Volume
// does not block a string under volume.
TEST(MemoryStorageProviderTest, NamesDifferingInCaseHoldDifferentKinds) {
  ce::DebugOutputCapture quiet(true);
  MemoryStorageProvider provider;
  ASSERT_TRUE(provider.SetIntValue(u"Volume", 5));
  EXPECT_TRUE(provider.SetStringValue(u"volume", u"loud"));
  EXPECT_EQ(provider.GetIntValue(u"Volume"), 5);
  EXPECT_TRUE(provider.GetStringValue(u"volume") == u"loud");
}

// Each kind's empty value: an empty string, 0, and a binary with zero length and a null data
// pointer rather than an empty buffer.
TEST(MemoryStorageProviderTest, AbsentValuesReadEmpty) {
  ce::DebugOutputCapture quiet(true);
  MemoryStorageProvider provider;
  EXPECT_EQ(provider.GetStringValue(u"Missing").length(), 0);
  EXPECT_EQ(provider.GetIntValue(u"Missing"), 0);
  const BinaryRegistryData binary = provider.GetBinaryValue(u"Missing");
  EXPECT_EQ(binary.length, 0);
  EXPECT_EQ(binary.data, nullptr);
}

TEST(MemoryStorageProviderTest, BinaryValuesAreCopiesBothWays) {
  MemoryStorageProvider provider;
  uint8_t bytes[] = {1, 2, 3};
  ASSERT_TRUE(provider.SetBinaryValue(u"State", BinaryRegistryData(bytes, 3)));
  BinaryRegistryData first = provider.GetBinaryValue(u"State");
  ASSERT_EQ(first.length, 3);
  // Writing through the first read's buffer must not change what the next read returns.
  first.data[0] = 99;
  const BinaryRegistryData second = provider.GetBinaryValue(u"State");
  EXPECT_NE(second.data, first.data);
  EXPECT_EQ(second.data[0], 1);
}

// A same-kind set replaces the whole value, length included: three bytes, then one byte, reads
// back one byte.
TEST(MemoryStorageProviderTest, BinarySetOverABinaryReplacesIt) {
  MemoryStorageProvider provider;
  const uint8_t before[] = {1, 2, 3};
  const uint8_t after[] = {7};
  ASSERT_TRUE(provider.SetBinaryValue(u"State", BinaryRegistryData(before, 3)));
  ASSERT_TRUE(provider.SetBinaryValue(u"State", BinaryRegistryData(after, 1)));
  const BinaryRegistryData read = provider.GetBinaryValue(u"State");
  ASSERT_EQ(read.length, 1);
  EXPECT_EQ(read.data[0], 7);
}

// Only integer access is traced, one line per call as method, name, then the value for a set. The
// string set on Title writes nothing, yet the int set on Title is traced even though Title holds a
// string and that set is refused.
TEST(MemoryStorageProviderTest, IntegerAccessIsTracedOnTheDebugOutput) {
  ce::DebugOutputCapture capture(true);
  MemoryStorageProvider provider;
  provider.SetIntValue(u"Volume", -3);
  provider.SetStringValue(u"Title", u"x");
  provider.SetIntValue(u"Title", 4);
  provider.GetIntValue(u"Volume");
  EXPECT_EQ(capture.Text(),
            u"MemoryStorageProvider::SetIntValue: Volume -3\n"
            u"MemoryStorageProvider::SetIntValue: Title 4\n"
            u"MemoryStorageProvider::GetIntValue: Volume\n");
}

}  // namespace
