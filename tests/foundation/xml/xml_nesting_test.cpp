#include "foundation/xml/xml_nesting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zentrix::XmlNesting;
using zentrix::XmlNestingOf;

std::string Open(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<a>";
  return text;
}

std::string Close(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "</a>";
  return text;
}

// Too deep is told from unreadable, so that a reader can refuse the one and
// leave the other to the parser's own message.
TEST(XmlNestingTest, TellsTooDeepFromUnreadable) {
  const struct {
    const char* what;
    std::string text;
    XmlNesting nesting;
  } cases[] = {
      {"at the limit", Open(4) + Close(4), XmlNesting::kWithin},
      {"one past the limit", Open(5) + Close(5), XmlNesting::kTooDeep},
      {"too deep and cut short after", Open(5) + "<", XmlNesting::kTooDeep},
      {"cut short within the limit", Open(3) + "</a", XmlNesting::kUnreadable},
      {"text before the root", "x<a/>", XmlNesting::kUnreadable},
      {"unclosed", Open(2) + "</a>", XmlNesting::kUnreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(XmlNestingOf(c.text.c_str(), 4), c.nesting);
  }
}

}  // namespace
