#include "operators/widgets/widget_list_block.h"

#include <algorithm>

namespace Velora::Services::KvL {
namespace {

// A read position over the block; all lengths are 64-bit so that no count or
// text length from the service can wrap the arithmetic.
class BlockReader {
 public:
  explicit BlockReader(std::span<const uint8_t> block) : block_(block) {}

  uint64_t Left() const { return block_.size() - position_; }

  uint32_t PeekWord() const {
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i) word = (word << 8) | block_[position_ + static_cast<size_t>(i)];
    return word;
  }

  // The next word, or 0 (nothing consumed) when fewer than four bytes are left.
  uint32_t Word() {
    if (Left() < 4) return 0;
    const uint32_t word = PeekWord();
    position_ += 4;
    return word;
  }

  std::u16string Text() {
    if (Left() < 4) return {};
    const uint64_t units = PeekWord();
    if (Left() < 2 * units + 4) return {};
    std::u16string text(static_cast<size_t>(units), u'\0');
    for (uint64_t i = 0; i < units; ++i) {
      const size_t at = position_ + 4 + static_cast<size_t>(2 * i);
      text[static_cast<size_t>(i)] = static_cast<char16_t>(block_[at] | (block_[at + 1] << 8));
    }
    const uint64_t padded = (units + 3) / 4 * 4;
    position_ = static_cast<size_t>(std::min<uint64_t>(block_.size(), position_ + 4 + 2 * padded));
    return text;
  }

 private:
  std::span<const uint8_t> block_;
  size_t position_ = 0;
};

}  // namespace

std::vector<WidgetRecord> ParseWidgetList(std::span<const uint8_t> block) {
  BlockReader reader(block);
  const uint32_t count = std::min(reader.Word(), kMaxWidgetRecords);
  std::vector<WidgetRecord> records;
  records.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    WidgetRecord record;
    record.id = static_cast<int32_t>(reader.Word());
    record.second = reader.Word();
    record.text = reader.Text();
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace Velora::Services::KvL
