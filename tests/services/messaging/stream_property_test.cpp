// A stream property read whole: the buffer always ends in a zero byte, and
// the length is what it holds.
#include "services/messaging/stream_property.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/ce/errors.h"
#include "tests/services/messaging/fake_message_store.h"

namespace {

using Velora::database::PropertyStream;
using Velora::database::ReadStreamProperty;

using velora::testing::FakeStream;

// One stream to read: the fake stream is built from `size` and `content`, and `bytes` and `length`
// are what ReadStreamProperty must give back.
struct StreamCase {
  const char* what;
  uint64_t size;
  std::string content;
  std::string bytes;  // the buffer, its zero byte included
  uint32_t length;
};

class ReadStreamPropertyTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(ReadStreamPropertyTest, FillsAZeroEndedBuffer) {
  const StreamCase& c = GetParam();
  FakeStream stream(c.size, c.content);
  // Both outputs start with values no case expects, so a passing case shows they were replaced,
  // not appended to or left alone.
  std::string bytes = "old";
  uint32_t length = 99;
  EXPECT_EQ(ReadStreamProperty(&stream, bytes, length), S_OK) << c.what;
  EXPECT_EQ(bytes, c.bytes) << c.what;
  EXPECT_EQ(length, c.length) << c.what;
}

// The buffer is the size plus one zero byte. For example, size 5 gives six bytes with "ab" read
// and the rest zero, so length is 2; size 0x100000002 keeps only its low 32 bits, 2, so two of the
// six bytes are read into a three-byte buffer.
INSTANTIATE_TEST_SUITE_P(
    Streams, ReadStreamPropertyTest,
    ::testing::Values(
        StreamCase{"the whole stream", 3, "abc", std::string("abc\0", 4), 3},
        StreamCase{"an empty stream", 0, "", std::string("\0", 1), 0},
        StreamCase{"a stream that ends early", 5, "ab", std::string("ab\0\0\0\0", 6), 2},
        StreamCase{"a size beyond 32 bits keeps its low bits", 0x100000002ull, "abcdef", std::string("ab\0", 3), 2}));

TEST(ReadStreamPropertyFailureTest, NoStreamOrNoSize) {
  std::string bytes;
  uint32_t length = 0;
  EXPECT_EQ(ReadStreamProperty(nullptr, bytes, length), E_INVALIDARG);
  // The third argument is a failure code, and ReadStreamProperty returns that same code.
  FakeStream broken(3, "abc", E_FAIL);
  EXPECT_EQ(ReadStreamProperty(&broken, bytes, length), E_FAIL);
}

}  // namespace
