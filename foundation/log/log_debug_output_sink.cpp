/*
 * Sends each line to the debugger output as "channel - text", adding a line feed unless the text
 * already ends with one; time and level are unused.
 */
#include "foundation/log/log_sink.h"
#include "platform/ce/debug_output.h"

namespace Velora::Log {

void DebugOutputSink::Write(boost::posix_time::ptime, int32_t, Velora::string channel, Velora::string text) {
  const bool endsWithLineFeed = text.length() > 0 && text.At(text.length() - 1) == u'\n';
  Velora::string line;
  line.format(endsWithLineFeed ? u"%s - %s" : u"%s - %s\n", channel, text);
  OutputDebugStringW(line.c_str());
}

}  // namespace Velora::Log
