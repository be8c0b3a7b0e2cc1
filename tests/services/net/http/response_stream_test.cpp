// The response streams on their own: the memory stream's growth and cap and
// its positioning, the file stream's pending buffer, a full disk failing it,
// and a file that cannot be made refusing every write.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "services/net/http/file_response_stream.h"
#include "services/net/http/memory_response_stream.h"
#include "tests/support/device_fixture.h"

namespace velora::testing {
namespace {

using Velora::Services::HTTP::FileResponseStream;
using Velora::Services::HTTP::MemoryResponseStream;

// One row of the growth table: the bytes written in 576-byte pieces, then the capacity, the length
// kept and the failure state expected afterwards.
struct GrowthCase {
  size_t written;
  size_t capacity;
  size_t kept;
  bool failed;
};

class MemoryGrowthTest : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(MemoryGrowthTest, CapacityDoublesUpToTheCap) {
  const GrowthCase& c = GetParam();
  MemoryResponseStream stream;
  const std::string piece(576, 'x');
  // The last piece is cut short so exactly c.written bytes go in; for a row of 40 that is a single
  // write of 40.
  for (size_t done = 0; done < c.written; done += piece.size()) {
    stream.write(piece.data(), static_cast<std::streamsize>(std::min(piece.size(), c.written - done)));
  }
  EXPECT_EQ(stream.GetLength(), c.kept);
  EXPECT_EQ(stream.GetCapacity(), c.capacity);
  EXPECT_EQ(stream.fail(), c.failed);
}

// Capacity is 32 even when nothing is written and doubles when exceeded, so 40 bytes need 64. At
// the 5,000,000 cap it stops there rather than doubling past it. Writing 6,000,000 keeps only the
// cap's worth and sets fail.
INSTANTIATE_TEST_SUITE_P(Sizes, MemoryGrowthTest,
                         ::testing::Values(GrowthCase{0, 32, 0, false}, GrowthCase{32, 32, 32, false},
                                           GrowthCase{40, 64, 40, false},
                                           GrowthCase{5'000'000, 5'000'000, 5'000'000, false},
                                           GrowthCase{6'000'000, 5'000'000, 5'000'000, true}));

// Seeking back to 0 makes the next write start over, so only "kept" remains; seeking to any other
// offset, here 2, fails the stream.
TEST(MemoryResponseStreamTest, OnlyTheStartIsAPosition) {
  MemoryResponseStream stream;
  stream << "discarded";
  stream.seekp(0);
  EXPECT_FALSE(stream.fail());
  stream << "kept";
  EXPECT_EQ(std::string(stream.GetBuffer(), stream.GetLength()), "kept");
  stream.seekp(2);
  EXPECT_TRUE(stream.fail());
}

class FileResponseStreamTest : public DeviceTest {
 protected:
  // Reads the whole file as raw bytes so the test compares exactly what reached the disk.
  static std::string Contents(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
  }
};

TEST_F(FileResponseStreamTest, RewindingDropsOnlyWhatIsStillBuffered) {
  const std::filesystem::path path = device_.path() / "body";
  FileResponseStream stream;
  ASSERT_TRUE(stream.Open(path));
  // Exactly one buffer's worth. The expected contents show that it reaches the file while
  // "pending" still sits in the buffer, so the rewind to 0 drops only "pending" and "b" lands
  // after the full block. GetWritten counts kBufferSize + 1.
  const std::string full(Velora::Services::HTTP::FileResponseBuffer::kBufferSize, 'a');
  stream.write(full.data(), static_cast<std::streamsize>(full.size()));
  stream << "pending";
  stream.seekp(0);
  stream << "b";
  ASSERT_TRUE(stream.Close());
  EXPECT_EQ(Contents(path), full + "b");
  EXPECT_EQ(stream.GetWritten(), full.size() + 1);
}

TEST_F(FileResponseStreamTest, AFullDiskFailsTheStream) {
  FileResponseStream stream;
  // Every write to /dev/full fails for lack of space, so a body three buffers long must force
  // flushes that fail; Close then reports the failure as well.
  ASSERT_TRUE(stream.Open("/dev/full"));
  const std::string body(3 * Velora::Services::HTTP::FileResponseBuffer::kBufferSize, 'z');
  stream.write(body.data(), static_cast<std::streamsize>(body.size()));
  EXPECT_TRUE(stream.fail());
  EXPECT_FALSE(stream.Close());
}

TEST_F(FileResponseStreamTest, AFileThatCannotBeMadeTakesNothing) {
  FileResponseStream stream;
  // Open fails because the parent folder is missing; the stream then fails on its first write, and
  // Close returns false.
  EXPECT_FALSE(stream.Open(device_.path() / "no such folder" / "body"));
  stream << "lost";
  EXPECT_TRUE(stream.fail());
  EXPECT_FALSE(stream.Close());
}

}  // namespace
}  // namespace velora::testing
