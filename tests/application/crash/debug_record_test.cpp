/*
 * Checks how ParseDebugRecord reads a debug record from raw bytes, and how BuildIdRecord turns a
 * build id and a path into the same kind of record. Each case builds its bytes from small helpers:
 * little-endian words, text with or without a terminator, and counting bytes. It then parses them
 * and compares the signature, age, formatted identifier and path. Any input the parser rejects is
 * expected to give an all-zero record with an empty path.
 */
#include "application/crash/debug_record.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Velora::BuildIdRecord;
using Velora::DebugRecord;
using Velora::FormatIdentifier;
using Velora::ParseDebugRecord;

using Bytes = std::vector<uint8_t>;

// Lays the value out least significant byte first, so Word(5) gives 05 00 00 00 and
// Word(0x4A5B6C7D) gives 7D 6C 5B 4A.
Bytes Word(uint32_t value) {
  return {static_cast<uint8_t>(value),
          static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 24)};
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// Signatures are passed unterminated so that the next field starts right after their four bytes.
Bytes Text(const std::string& text, bool terminated = true) {
  Bytes bytes(text.begin(), text.end());
  if (terminated) bytes.push_back(0);
  return bytes;
}

// Byte i holds i, so Counting(16) is 00 01 … 0F, which makes the byte order visible in the
// formatted identifier.
Bytes Counting(size_t count) {
  Bytes bytes(count);
  for (size_t at = 0; at < count; ++at) bytes[at] = static_cast<uint8_t>(at);
  return bytes;
}

// Copies the formatted identifier up to its first zero so it compares as a plain string.
std::string Identifier(const DebugRecord& record) { return FormatIdentifier(record.identifier).data(); }

struct RecordCase {
  const char* name;
  Bytes bytes;
  uint32_t signature;
  uint32_t age;
  const char* identifier;
  std::string path;
};

class DebugRecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(DebugRecordTest, ReadsTheLayoutItsSignatureNames) {
  const DebugRecord record = ParseDebugRecord(GetParam().bytes);
  EXPECT_EQ(record.signature, GetParam().signature);
  EXPECT_EQ(record.age, GetParam().age);
  EXPECT_EQ(Identifier(record), GetParam().identifier);
  EXPECT_EQ(std::string(record.path.data()), GetParam().path);
}

constexpr char kNoIdentifier[] = "{00000000-0000-0000-0000-000000000000}";
constexpr uint32_t kRsds = 0x53445352;
constexpr uint32_t kNb10 = 0x3031424E;

// The Rsds case shows the identifier's layout: from bytes 00..0F, the first group reads 03020100
// and the next two read 0504 and 0706, so those fields are little-endian while the last eight
// bytes print in order. In Nb10, the word 0x40 after the signature appears in no expected field,
// 0x4A5B6C7D fills the first group and 3 is the age. Paths are cut at 260 characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, DebugRecordTest,
    ::testing::Values(RecordCase{"Rsds",
                                 Join({Text("RSDS", false), Counting(16), Word(5), Text("C:\\build\\shell.pdb")}),
                                 kRsds,
                                 5,
                                 "{03020100-0504-0706-0809-0a0b0c0d0e0f}",
                                 "C:\\build\\shell.pdb"},
                      RecordCase{"Nb10",
                                 Join({Text("NB10", false), Word(0x40), Word(0x4A5B6C7D), Word(3), Text("shell.pdb")}),
                                 kNb10,
                                 3,
                                 "{4a5b6c7d-0000-0000-0000-000000000000}",
                                 "shell.pdb"},
                      RecordCase{"PathRunsToTheEnd",
                                 Join({Text("NB10", false), Word(0), Word(1), Word(2), Text("end", false)}),
                                 kNb10,
                                 2,
                                 "{00000001-0000-0000-0000-000000000000}",
                                 "end"},
                      RecordCase{"PathCutAt260",
                                 Join({Text("RSDS", false), Bytes(16, 0xFF), Word(1), Text(std::string(300, 'p'))}),
                                 kRsds,
                                 1,
                                 "{ffffffff-ffff-ffff-ffff-ffffffffffff}",
                                 std::string(260, 'p')},
                      RecordCase{"UnknownSignature",
                                 Join({Text("XY12", false), Counting(16), Word(5), Text("x.pdb")}),
                                 0,
                                 0,
                                 kNoIdentifier,
                                 ""},
                      RecordCase{"RsdsTooShort", Join({Text("RSDS", false), Counting(16)}), 0, 0, kNoIdentifier, ""},
                      RecordCase{
                          "Nb10TooShort", Join({Text("NB10", false), Word(0), Word(1)}), 0, 0, kNoIdentifier, ""},
                      RecordCase{"Empty", Bytes{}, 0, 0, kNoIdentifier, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuildIdRecordTest, TakesTheFirstSixteenBytesAsAnRsdsIdentifierOfAgeOne) {
  const DebugRecord record = BuildIdRecord(Counting(20), "/usr/lib/libshell.so");
  EXPECT_EQ(record.signature, kRsds);
  EXPECT_EQ(record.age, 1u);
  EXPECT_EQ(Identifier(record), "{03020100-0504-0706-0809-0a0b0c0d0e0f}");
  EXPECT_EQ(std::string(record.path.data()), "/usr/lib/libshell.so");
}

// Bytes AB CD EF 01 23 fill the first group as 01efcdab and the second as 0023, and the remaining
// eleven bytes read as zero.
TEST(BuildIdRecordTest, AShortBuildIdIsFollowedByZeros) {
  const DebugRecord record = BuildIdRecord(Bytes{0xAB, 0xCD, 0xEF, 0x01, 0x23}, "/bin/x");
  EXPECT_EQ(Identifier(record), "{01efcdab-0023-0000-0000-000000000000}");
}

}  // namespace
