// The service's list block read by its rules, however it was written.
#include "operators/widgets/widget_list_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Velora::Services::KvL::kMaxWidgetRecords;
using Velora::Services::KvL::kWidgetListBlockSize;
using Velora::Services::KvL::ParseWidgetList;
using Velora::Services::KvL::WidgetRecord;

// A block as the service writes it, word by word; Units writes code units.
class Block {
 public:
  // Appends the word's four bytes, low byte first.
  Block& Word(uint32_t word) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(word >> (8 * i)));
    return *this;
  }
  // Appends each UTF-16 code unit as two bytes, low byte first, with no length and no terminator.
  Block& Units(const std::u16string& units) {
    for (const char16_t unit : units) {
      bytes_.push_back(static_cast<uint8_t>(unit & 0xFF));
      bytes_.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return *this;
  }
  // Zeros up to `size` bytes, as the service's block has behind its records.
  Block& PadTo(size_t size) {
    // resize also cuts a longer block down to `size`.
    bytes_.resize(size, 0);
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// The text defaults to empty, which is what the parser gives when a record's text is not read.
WidgetRecord Record(int32_t id, uint32_t second, std::u16string text = {}) { return {id, second, std::move(text)}; }

// A record is an identifier, a second word, a length in code units, and then the units padded.
// Five units take 10 bytes plus three zero units, so the record is 28 bytes with its three words,
// while four units take exactly 8 bytes. If the remaining bytes cannot hold the length, the record
// ends after its second word, so the next record starts at the length word: its identifier is 3
// and its second word is "ab" read as 0x00620061. A length of 0x80000001 units, doubled in 32
// bits, would be 2 bytes and would fit, yet it yields no text.
TEST(WidgetListBlockTest, RecordsAreReadByTheBlocksRules) {
  const struct {
    const char* what;
    Block block;
    std::vector<WidgetRecord> expected;
  } cases[] = {
      {"a block of zeros holds no widget", Block().PadTo(kWidgetListBlockSize), {}},
      {"too short for the count", Block().Units(u"a"), {}},
      {"a text of five units takes 28 bytes: the next record follows it",
       Block()
           .Word(2)
           .Word(7)
           .Word(70)
           .Word(5)
           .Units(u"abcde")
           .Units(std::u16string(3, u'\0'))
           .Word(8)
           .Word(80)
           .Word(0)
           .PadTo(100),
       {Record(7, 70, u"abcde"), Record(8, 80)}},
      {"a text of four units is padded to nothing more",
       Block().Word(2).Word(7).Word(0).Word(4).Units(u"abcd").Word(8).Word(0).Word(0),
       {Record(7, 0, u"abcd"), Record(8, 0)}},
      {"a length the tail cannot hold leaves the text empty and is read again as the next identifier",
       Block().Word(2).Word(7).Word(0).Word(3).Units(u"ab"),
       {Record(7, 0), Record(3, 0x00620061)}},
      {"records past the end come out zero",
       Block().Word(3).Word(9).Word(1),
       {Record(9, 1), Record(0, 0), Record(0, 0)}},
      {"a negative identifier stays negative", Block().Word(1).Word(0xFFFFFFFE).Word(0).Word(0), {Record(-2, 0)}},
      {"a length near 2^31 does not wrap into a fitting one",
       Block().Word(1).Word(5).Word(0).Word(0x80000001u).Units(u"xy").PadTo(64),
       {Record(5, 0)}},
      {"a length that rounds up past the block's end takes the units it has",
       Block().Word(1).Word(5).Word(0).Word(1).Units(u"z"),
       {Record(5, 0, u"z")}},
  };
  for (const auto& c : cases) {
    // The description of each case is streamed so that a failure names the case.
    EXPECT_EQ(ParseWidgetList(c.block.bytes()), c.expected) << c.what;
  }
}

TEST(WidgetListBlockTest, ACountOfFourBillionIsCappedAtWhatTheBlockCanHold) {
  Block block;
  // The count is far beyond what kWidgetListBlockSize bytes can hold. The result is capped at
  // kMaxWidgetRecords: the first record is read from the written words, and the last record, past
  // them, is zero.
  block.Word(4000000000u).Word(11).Word(0).Word(0).PadTo(kWidgetListBlockSize);
  const std::vector<WidgetRecord> records = ParseWidgetList(block.bytes());
  ASSERT_EQ(records.size(), kMaxWidgetRecords);
  EXPECT_EQ(records.front(), Record(11, 0));
  EXPECT_EQ(records.back(), Record(0, 0));
}

TEST(WidgetListBlockTest, ARawBlockOfEveryByteValueIsReadWithinItsBytes) {
  std::vector<uint8_t> raw(kWidgetListBlockSize);
  // Byte i is i*37+11 truncated to a byte, so the count word and every length are arbitrary.
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i * 37 + 11);
  // Only as many bytes as the block has: a sanitizer build sees a read past them.
  const std::vector<uint8_t> exact(raw.begin(), raw.end());
  // Only the bound on the record count is checked here.
  EXPECT_LE(ParseWidgetList(exact).size(), kMaxWidgetRecords);
}

}  // namespace
