// A value placed in a URL keeps only the unreserved characters as they are.
#include "foundation/url/percent_encode.h"

#include <gtest/gtest.h>

#include "tests/support/foundation/bstring_probe.h"

namespace {

using velora::testing::Text;

TEST(PercentEncode, KeepsOnlyTheUnreservedCharacters) {
  const struct {
    const char16_t* text;
    const char16_t* encoded;
  } cases[] = {
      {u"", u""},
      {u"AZaz09-._~", u"AZaz09-._~"},
      {u"A&B %n", u"A%26B%20%25n"},
      {u"a=b?c#d/e+f", u"a%3Db%3Fc%23d%2Fe%2Bf"},
      {u"%ls", u"%25ls"},
      {u"Zürich", u"Z%C3%BCrich"},
      {u"東京", u"%E6%9D%B1%E4%BA%AC"},
      {u"\U0001F600", u"%F0%9F%98%80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text(zentrix::PercentEncode(c.text)), c.encoded) << "case " << (&c - cases);
  }
}

}  // namespace
