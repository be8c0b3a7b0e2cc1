#include "services/media/debug_printf.h"

#include <string>

#include "platform/ce/debug_output.h"

namespace Velora::Services::Melvane {

void DebugPrintfArgs(const char16_t* format, std::span<const ce::FormatArg> args) {
  char16_t line[kDebugLineCapacity];
  int length = ce::FormatCounted(line, kDebugLineCapacity - 1, format, args);
  // A line longer than the buffer keeps what the formatter wrote of it.
  if (length < 0) length = static_cast<int>(kDebugLineCapacity - 1);
  std::u16string text(line, static_cast<size_t>(length));
  text += u"\r\n";
  ce::WriteDebugText(text);
}

}  // namespace Velora::Services::Melvane
