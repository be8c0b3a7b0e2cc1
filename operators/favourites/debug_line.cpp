/*
 * Builds debug lines cut to fit with CR LF, writes them out, and masks phone numbers shown in
 * them.
 */
#include "operators/favourites/debug_line.h"

#include "platform/ce/debug_output.h"

namespace Velora::Operator::RVN::MyKindred {

std::u16string DebugLineText(std::u16string_view text) {
  // Two units stay free for CR LF: a 300-unit text keeps 254, making a 256-unit line.
  size_t keep = std::min(text.size(), kDebugLineUnits - 2);
  // A high surrogate whose low half would be cut off goes too.
  if (keep < text.size() && keep > 0 && text[keep - 1] >= 0xD800 && text[keep - 1] < 0xDC00) --keep;
  std::u16string line(text.substr(0, keep));
  line += u"\r\n";
  return line;
}

void DebugLine(std::u16string_view text) { ce::WriteDebugText(DebugLineText(text)); }

std::u16string MaskedPhone(std::u16string_view phone) {
  std::u16string masked(phone);
  // A phone of two units or fewer comes back unchanged.
  for (size_t i = 0; i + 2 < masked.size(); ++i) masked[i] = u'*';
  return masked;
}

}  // namespace Velora::Operator::RVN::MyKindred
