// The music player's debug lines: formatted, cut to the line's capacity and
// ended with "\r\n".
#include "services/media/debug_printf.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ce/debug_output.h"

namespace {

namespace melvane = Velora::Services::Melvane;

// A line holds at most 255 characters before its "\r\n", so 300 x's come out as 255 x's followed
// by the break.
TEST(DebugPrintfTest, WritesOneFormattedLineCutToItsCapacity) {
  const std::u16string longText(300, u'x');
  const struct {
    const char* what;
    std::u16string written;
    std::u16string expected;
  } cases[] = {
      {"formatted", u"", u"AcMV::Hook() dwStatus = 4, m_bHooked = 1, m_dwVolume = 50\r\n"},
      {"cut", longText, std::u16string(255, u'x') + u"\r\n"},
  };
  for (const auto& c : cases) {
    // A new capture per case, so each expected text is compared against that case's output alone.
    ce::DebugOutputCapture capture(true);
    // An empty written text selects the call with a format and three numbers; any other text goes
    // through "%s".
    if (c.written.empty()) {
      melvane::DebugPrintf(u"AcMV::Hook() dwStatus = %d, m_bHooked = %d, m_dwVolume = %d", 4, 1, 50);
    } else {
      melvane::DebugPrintf(u"%s", c.written);
    }
    EXPECT_EQ(capture.Text(), c.expected) << c.what;
  }
}

}  // namespace
