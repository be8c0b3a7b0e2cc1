/*
 * Formats a trace message into a fixed buffer of kMvdbTraceMax units plus one, prefixes it with
 * "MVDB: " and a newline ending, and writes it to debug output.
 */
#include "services/media/library/mvdb_trace.h"

#include <string>

#include "platform/ce/debug_output.h"

namespace Velora::Services::Melvane {

void TraceMvdbArgs(const char16_t* format, std::span<const ce::FormatArg> args) {
  char16_t message[kMvdbTraceMax + 1];
  const int length = ce::FormatCounted(message, kMvdbTraceMax, format, args);
  std::u16string line = u"MVDB: ";
  // A negative length means the message did not format within the limit.
  if (length < 0) {
    line += format;
  } else {
    line.append(message, static_cast<size_t>(length));
  }
  line += u'\n';
  ce::WriteDebugText(line);
}

}  // namespace Velora::Services::Melvane
