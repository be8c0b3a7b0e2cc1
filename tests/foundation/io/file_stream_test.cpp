/*
 * Tests FileStream against a device fixture whose device root maps to the host folder fs. Files
 * are either written through the stream and their bytes checked on the host, or planted on the
 * host and read through the stream. The cases cover little-endian typed writers, position and the
 * length taken at open, failing and repeated opens, argument checks answering -1, ReadAt, Seek
 * origins, and the release of descriptors on close, reopen and destruction.
 */
#include "foundation/io/file_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/device_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

class FileStreamTest : public velora::testing::DeviceTest {
 protected:
  // Maps a device file name to its host path under the fixture's fs folder.
  std::filesystem::path Host(const std::string& name) const { return device_.path() / "fs" / name; }

  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(Host(name), std::ios::binary) << bytes;
  }

  Bytes Contents(const std::string& name) const {
    std::ifstream in(Host(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Descriptors the process holds, to tell whether a file was really closed.
  static size_t OpenDescriptors() {
    // Counts the entries of /proc/self/fd. The iterator holds a descriptor of its own while
    // counting, but does so on every call, so only differences between counts are compared.
    return static_cast<size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
  }
};

struct WriteCase {
  const char* name;
  // Writes one value and reports success; bytes is the exact file content expected afterwards.
  std::function<bool(FileStream&)> write;
  Bytes bytes;
};

TEST_F(FileStreamTest, TypedWritersLayValuesOutLittleEndianAndReadBackByteForByte) {
  // -2 is written as FE FF FF FF. A string is a 4-byte count of UTF-16 units followed by the
  // units, so 中 plus one surrogate pair counts 3 and takes 4 + 6 bytes.
  const WriteCase cases[] = {
      {"int", [](FileStream& s) { return s.WriteInt(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"int max", [](FileStream& s) { return s.WriteInt(0x7FFFFFFF); }, {0xFF, 0xFF, 0xFF, 0x7F}},
      {"uint", [](FileStream& s) { return s.WriteUInt(0x01020304u); }, {0x04, 0x03, 0x02, 0x01}},
      {"true", [](FileStream& s) { return s.WriteBool(true); }, {0x01}},
      {"false", [](FileStream& s) { return s.WriteBool(false); }, {0x00}},
      {"ab", [](FileStream& s) { return s.WriteString(u"ab"); }, {0x02, 0, 0, 0, 0x61, 0, 0x62, 0}},
      {"empty text", [](FileStream& s) { return s.WriteString(u""); }, {0, 0, 0, 0}},
      {"CJK and surrogate pair",
       [](FileStream& s) { return s.WriteString(u"中\U0001F600"); },
       {0x03, 0, 0, 0, 0x2D, 0x4E, 0x3D, 0xD8, 0x00, 0xDE}},
      {"raw bytes",
       [](FileStream& s) {
         const uint8_t raw[] = {9, 8, 7};
         return s.Write(raw, 3) == 3;
       },
       {9, 8, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // Scoped so that the destructor closes the file before its host bytes are read.
      FileStream out;
      ASSERT_TRUE(out.OpenForWriting(u"\\out.bin"));
      ASSERT_TRUE(c.write(out));
      EXPECT_EQ(out.GetPosition(), static_cast<int32_t>(c.bytes.size()));
      EXPECT_EQ(out.GetLength(), 0) << "the length is the one taken at the open";
    }
    EXPECT_EQ(Contents("out.bin"), c.bytes);
    FileStream in;
    // The uppercase name opens the same host file, so names match regardless of case.
    ASSERT_TRUE(in.Open(u"\\OUT.BIN", 3));
    EXPECT_EQ(in.GetLength(), static_cast<int32_t>(c.bytes.size()));
    // The buffer is larger than the file and pre-filled with 0xAA; Read must answer the file's
    // size, not the size requested.
    Bytes back(c.bytes.size() + 4, 0xAA);
    EXPECT_EQ(in.Read(back.data(), static_cast<int32_t>(back.size())), static_cast<int32_t>(c.bytes.size()));
    back.resize(c.bytes.size());
    EXPECT_EQ(back, c.bytes);
  }
}

TEST_F(FileStreamTest, WritesFollowOneAnotherAndMoveThePosition) {
  FileStream out;
  ASSERT_TRUE(out.OpenForWriting(u"\\seq.bin"));
  EXPECT_TRUE(out.WriteBool(true));
  EXPECT_TRUE(out.WriteUInt(0xA0B0C0D0u));
  EXPECT_TRUE(out.WriteString(u"z"));
  // bool 1 + uint 4 + string 6 (4-byte count plus one 2-byte unit) = 11.
  EXPECT_EQ(out.GetPosition(), 1 + 4 + 6);
  EXPECT_EQ(out.Seek(1, 0), 1);
  // Overwrites in place at offset 1: the uint's bytes become 07 00 00 00 and the string after them
  // is kept.
  EXPECT_TRUE(out.WriteInt(7));
  out.Close();
  EXPECT_EQ(Contents("seq.bin"), (Bytes{1, 7, 0, 0, 0, 1, 0, 0, 0, 0x7A, 0}));
}

TEST_F(FileStreamTest, OpeningForWritingEmptiesAnExistingFile) {
  Put("old.bin", "previous contents");
  FileStream out;
  ASSERT_TRUE(out.OpenForWriting(u"\\old.bin"));
  EXPECT_EQ(out.GetLength(), 0);
  EXPECT_TRUE(out.WriteBool(false));
  out.Close();
  EXPECT_EQ(Contents("old.bin"), Bytes{0});
}

TEST_F(FileStreamTest, FailingOpensLeaveTheStreamClosed) {
  Put("present.bin", "abc");
  std::filesystem::create_directories(Host("folder"));
  const struct {
    const char* name;
    const char16_t* path;
  } cases[] = {
      {"missing file", u"\\absent.bin"},
      {"missing folder", u"\\nowhere\\absent.bin"},
      {"a folder", u"\\folder"},
      {"outside the device", u"\\..\\present.bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileStream stream;
    ASSERT_TRUE(stream.Open(u"\\present.bin", 3));
    // After a failed open the earlier file is gone too: length and position are 0, Read answers -1
    // and Seek answers 0.
    EXPECT_FALSE(stream.Open(c.path, 3));
    EXPECT_EQ(stream.GetLength(), 0);
    EXPECT_EQ(stream.GetPosition(), 0);
    uint8_t byte = 0;
    EXPECT_EQ(stream.Read(&byte, 1), -1);
    EXPECT_EQ(stream.Seek(0, 0), 0);
  }
}

TEST_F(FileStreamTest, ANullPathAnswersFalseAndKeepsTheFileOpen) {
  Put("present.bin", "abc");
  FileStream stream;
  ASSERT_TRUE(stream.Open(u"\\present.bin", 3));
  // Unlike a failed open, a null path is refused without touching the file that is already open.
  EXPECT_FALSE(stream.Open(nullptr, 3));
  EXPECT_FALSE(stream.OpenForWriting(nullptr));
  EXPECT_EQ(stream.GetLength(), 3);
}

TEST_F(FileStreamTest, WritingFailsOnAFileOpenedForReadingWhateverTheMode) {
  Put("readonly.bin", "abc");
  FileStream stream;
  ASSERT_TRUE(stream.Open(u"\\readonly.bin", 0));
  // A file opened by Open refuses every typed write, and neither the position nor the file
  // changes.
  EXPECT_FALSE(stream.WriteInt(1));
  EXPECT_FALSE(stream.WriteBool(true));
  EXPECT_FALSE(stream.WriteString(u"x"));
  EXPECT_EQ(stream.GetPosition(), 0);
  EXPECT_EQ(Contents("readonly.bin"), (Bytes{'a', 'b', 'c'}));
}

TEST_F(FileStreamTest, ReadsStopAtTheEndOfAShortFile) {
  Put("short.bin", "xyz");
  FileStream stream;
  ASSERT_TRUE(stream.Open(u"\\short.bin", 3));
  uint8_t buffer[8] = {};
  EXPECT_EQ(stream.Read(buffer, 2), 2);
  // After two bytes only 'z' is left, so the 8-byte request answers 1; at the end a read answers
  // 0, not -1.
  EXPECT_EQ(stream.Read(buffer, 8), 1);
  EXPECT_EQ(buffer[0], 'z');
  EXPECT_EQ(stream.GetPosition(), 3);
  EXPECT_EQ(stream.Read(buffer, 8), 0);
  EXPECT_EQ(stream.GetPosition(), 3);
}

TEST_F(FileStreamTest, BadArgumentsAnswerMinusOneWithoutMoving) {
  Put("data.bin", "0123456789");
  FileStream stream;
  ASSERT_TRUE(stream.Open(u"\\data.bin", 3));
  ASSERT_EQ(stream.Seek(4, 0), 4);
  uint8_t buffer[4] = {};
  const struct {
    const char* name;
    std::function<int32_t()> call;
  } cases[] = {
      {"read into null", [&] { return stream.Read(nullptr, 1); }},
      {"read negative count", [&] { return stream.Read(buffer, -1); }},
      {"read at negative offset", [&] { return stream.ReadAt(buffer, -1, 1); }},
      {"read at negative count", [&] { return stream.ReadAt(buffer, 0, -1); }},
      {"read at into null", [&] { return stream.ReadAt(nullptr, 0, 1); }},
      {"write from null", [&] { return stream.Write(nullptr, 1); }},
      {"write negative count", [&] { return stream.Write(buffer, -1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), -1);
    // Position 4 is checked after each bad call to show that none of them moved it.
    EXPECT_EQ(stream.GetPosition(), 4);
  }
}

TEST_F(FileStreamTest, ReadAtReadsFromTheGivenOffset) {
  Put("data.bin", "0123456789");
  FileStream stream;
  ASSERT_TRUE(stream.Open(u"\\data.bin", 3));
  ASSERT_EQ(stream.Seek(8, 0), 8);
  char buffer[3] = {};
  // ReadAt leaves the position at offset plus bytes read: 2 + 3 = 5.
  EXPECT_EQ(stream.ReadAt(buffer, 2, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "234");
  EXPECT_EQ(stream.GetPosition(), 5);
  // Past the end it reads nothing but still moves the position to the offset, 20.
  EXPECT_EQ(stream.ReadAt(buffer, 20, 3), 0);
  EXPECT_EQ(stream.GetPosition(), 20);
}

TEST_F(FileStreamTest, SeekCountsFromTheOriginTheCallerNames) {
  Put("data.bin", "0123456789");
  // Each case seeks from position 3 in a 10-byte file. From the end, -3 lands on 7, and origin 7
  // counts from the beginning. Positions past the end are accepted, while a target before 0
  // answers 0 and leaves the position at 3.
  const struct {
    const char* name;
    int32_t offset;
    int32_t origin;
    int32_t answer;
    int32_t position;
  } cases[] = {
      {"end", 0, 2, 10, 10},
      {"before the end", -3, 2, 7, 7},
      {"current", 2, 1, 5, 5},
      {"back from current", -3, 1, 0, 0},
      {"beginning", 6, 0, 6, 6},
      {"other origin", 6, 7, 6, 6},
      {"past the end", 15, 0, 15, 15},
      {"before the start", -1, 0, 0, 3},
      {"back too far", -4, 1, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileStream stream;
    ASSERT_TRUE(stream.Open(u"\\data.bin", 3));
    ASSERT_EQ(stream.Seek(3, 0), 3);
    EXPECT_EQ(stream.Seek(c.offset, c.origin), c.answer);
    EXPECT_EQ(stream.GetPosition(), c.position);
  }
}

TEST_F(FileStreamTest, ASecondOpenClosesTheFirstFile) {
  Put("first.bin", "first");
  Put("second.bin", "2nd");
  const size_t before = OpenDescriptors();
  FileStream stream;
  ASSERT_TRUE(stream.Open(u"\\first.bin", 3));
  ASSERT_EQ(stream.Seek(2, 0), 2);
  ASSERT_TRUE(stream.Open(u"\\second.bin", 3));
  // Only one descriptor more than before: the second open closed the first file and reset the
  // position from 2 to 0.
  EXPECT_EQ(OpenDescriptors(), before + 1);
  EXPECT_EQ(stream.GetLength(), 3);
  EXPECT_EQ(stream.GetPosition(), 0);
  char buffer[8] = {};
  EXPECT_EQ(stream.Read(buffer, 8), 3);
  EXPECT_EQ(std::string(buffer, 3), "2nd");
}

TEST_F(FileStreamTest, CloseAndDestructionReleaseTheFile) {
  Put("data.bin", "abc");
  const size_t before = OpenDescriptors();
  {
    FileStream stream;
    ASSERT_TRUE(stream.Open(u"\\data.bin", 3));
    EXPECT_EQ(OpenDescriptors(), before + 1);
  }
  EXPECT_EQ(OpenDescriptors(), before);
  FileStream stream;
  ASSERT_TRUE(stream.OpenForWriting(u"\\data.bin"));
  ASSERT_TRUE(stream.WriteInt(1));
  stream.Close();
  // After Close the descriptor is released, the position is 0, writes are refused, and a seek from
  // the end answers 0.
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(stream.GetPosition(), 0);
  EXPECT_EQ(stream.Write("x", 1), -1);
  EXPECT_FALSE(stream.WriteUInt(1));
  EXPECT_EQ(stream.Seek(0, 2), 0);
}

}  // namespace
