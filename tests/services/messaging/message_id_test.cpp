/*
 * Tests MessageID, which holds its own copy of an identifier's bytes. Init copies bytes in,
 * replacing any earlier ones, and a count of zero leaves it empty with null data. Copying and
 * assignment duplicate the buffer, and Serialize and Deserialize carry the bytes through
 * BinaryRegistryData. A failed allocation inside Init throws and leaves the identifier empty,
 * which the fixture provokes through the allocator's failure counter.
 */
#include "services/messaging/message_id.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/base/exception.h"
#include "platform/lua/fast_alloc.h"

namespace {

using Velora::database::MessageID;

std::vector<uint8_t> BytesOf(const MessageID& id) { return {id.GetData(), id.GetData() + id.GetSize()}; }

MessageID Made(const std::vector<uint8_t>& bytes) {
  MessageID id;
  id.Init(static_cast<uint32_t>(bytes.size()), bytes.data());
  return id;
}

class MessageIdTest : public ::testing::Test {
 protected:
  // Resets the allocator's failure counter so the failure set up in
  // AFailedAllocationThrowsAndLeavesItEmpty does not carry into later tests.
  ~MessageIdTest() override { lua_extras::FailAllocationAfter(0); }
};

TEST_F(MessageIdTest, ACopyOwnsBytesOfItsOwn) {
  auto original = std::make_unique<MessageID>(Made({1, 2, 3}));
  const MessageID copy(*original);
  MessageID assigned = Made({9});
  assigned = *original;
  EXPECT_NE(copy.GetData(), original->GetData());
  EXPECT_NE(assigned.GetData(), original->GetData());
  // The original is destroyed before the checks, so the copies are shown to hold bytes that
  // outlive it.
  original.reset();
  EXPECT_EQ(BytesOf(copy), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(BytesOf(assigned), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(MessageIdTest, InitAgainReplacesTheBytes) {
  MessageID id = Made({1, 2, 3});
  const std::vector<uint8_t> next{7, 8};
  id.Init(2, next.data());
  EXPECT_EQ(BytesOf(id), next);
}

TEST_F(MessageIdTest, ACountOfZeroLeavesItEmptyWhateverTheBytes) {
  MessageID id = Made({1, 2, 3});
  const uint8_t bytes[] = {5, 6};
  id.Init(0, bytes);
  EXPECT_EQ(id.GetSize(), 0u);
  EXPECT_EQ(id.GetData(), nullptr);
}

TEST_F(MessageIdTest, SerializedAndReadBackIntoAnotherItIsTheSame) {
  const MessageID id = Made({0, 0xFF, 0x10, 0});
  BinaryRegistryData data;
  id.Serialize(data);
  ASSERT_EQ(data.length, 4);
  // Serialize writes into a buffer of its own rather than handing out the identifier's storage.
  EXPECT_NE(data.data, id.GetData());
  MessageID other = Made({42});
  EXPECT_TRUE(other.Deserialize(data));
  EXPECT_EQ(BytesOf(other), BytesOf(id));

  MessageID empty;
  // An empty identifier serializes to length 0, and reading that back empties `other`.
  empty.Serialize(data);
  EXPECT_EQ(data.length, 0);
  EXPECT_TRUE(other.Deserialize(data));
  EXPECT_EQ(other.GetSize(), 0u);
}

TEST_F(MessageIdTest, AFailedAllocationThrowsAndLeavesItEmpty) {
  MessageID id = Made({1, 2, 3});
  const uint8_t bytes[] = {4, 5};
  // Arms the allocator so the allocation made inside Init fails.
  lua_extras::FailAllocationAfter(1);
  try {
    id.Init(2, bytes);
    FAIL() << "no exception";
  } catch (const Velora::Exception& e) {
    EXPECT_TRUE(e.GetMessage() == u"0x1");
    EXPECT_TRUE(e.GetFunction() == u"Velora::database::MessageID::Init");
    EXPECT_EQ(e.GetLine(), 49);
  }
  EXPECT_EQ(id.GetSize(), 0u);
  EXPECT_EQ(id.GetData(), nullptr);
}

}  // namespace
