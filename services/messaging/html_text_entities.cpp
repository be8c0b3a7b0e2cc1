/*
 * Replaces character references in converted message text in two separate passes, both working in
 * place. The first applies the fixed entity table entry by entry, using the positions of the
 * ampersands. The second turns decimal references into one UTF-16 unit or a surrogate pair.
 */
#include "services/messaging/html_text_entities.h"

#include <vector>

#include "foundation/strings/decimal_scan.h"
#include "services/messaging/html_entities.h"

namespace Velora::database {
namespace {

constexpr int kMaxDecimalReferences = 250;
constexpr char16_t kReplacementCharacter = u'\uFFFD';

std::vector<size_t> Ampersands(const std::u16string& text) {
  std::vector<size_t> positions;
  for (size_t at = text.find(u'&'); at != std::u16string::npos; at = text.find(u'&', at + 1)) positions.push_back(at);
  return positions;
}

// Every entity starts with its only '&', so its occurrences are found at the
// ampersands alone, and never overlap.
bool ReplaceAll(std::u16string& text, const std::vector<size_t>& ampersands, const HtmlEntity& entity) {
  std::u16string replaced;
  size_t copied = 0;
  for (const size_t at : ampersands) {
    if (at < copied || text.compare(at, entity.text.size(), entity.text) != 0) continue;
    // Memory is reserved only once a first match shows that a new string will be built. Without
    // any match, the text is left untouched.
    if (copied == 0) replaced.reserve(text.size());
    replaced.append(text, copied, at - copied);
    replaced += entity.character;
    copied = at + entity.text.size();
  }
  // Entity texts are never empty, so copied stays 0 only when nothing matched.
  if (copied == 0) return false;
  replaced.append(text, copied);
  text.swap(replaced);
  return true;
}

std::u16string CharacterOf(uint32_t value) {
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  // Zero, surrogates and values beyond U+10FFFF give the replacement character.
  if (value == 0 || surrogate || value > 0x10FFFF) return std::u16string(1, kReplacementCharacter);
  if (value <= 0xFFFF) return std::u16string(1, static_cast<char16_t>(value));
  const uint32_t offset = value - 0x10000;
  // Splits the value into a surrogate pair: U+1F600 has offset 0xF600, which gives D83D DE00.
  return {static_cast<char16_t>(0xD800 + (offset >> 10)), static_cast<char16_t>(0xDC00 + (offset & 0x3FF))};
}

}  // namespace

void ReplaceHtmlEntities(std::u16string& text) {
  std::vector<size_t> ampersands = Ampersands(text);
  if (ampersands.empty()) return;
  for (const HtmlEntity& entity : HtmlEntities()) {
    // The positions are found again after every change, because a replacement shortens the text
    // and "&amp;" can create a new ampersand.
    if (ReplaceAll(text, ampersands, entity)) ampersands = Ampersands(text);
  }
}

void ReplaceDecimalReferences(std::u16string& text) {
  size_t from = 0;
  // Each "&#" that is found uses one of the 250 turns, whether it is replaced or not.
  for (int i = 0; i < kMaxDecimalReferences; ++i) {
    const size_t at = text.find(u"&#", from);
    if (at == std::u16string::npos) return;
    const size_t semicolon = text.find(u';', at);
    uint32_t value = 0;
    // Needs at least one unit between "&#" and ';', and text that the scan accepts as an unsigned
    // 32-bit number. Anything else stays as written.
    if (semicolon != std::u16string::npos && semicolon > at + 1 &&
        zentrix::ScanUnsigned32(text.substr(at + 2, semicolon - at - 2).c_str(), &value)) {
      text.replace(at, semicolon - at + 1, CharacterOf(value));
    }
    // Resuming one past the '&' steps past both an inserted character and a reference that stayed.
    from = at + 1;
  }
}

}  // namespace Velora::database
