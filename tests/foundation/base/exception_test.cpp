/*
 * Velora::Exception built from an HRESULT writes its message as lower-case hex. One thrown with a
 * text keeps its message, function and line through a copy and through being caught as
 * std::exception, while what() gives a fixed text.
 */
#include "foundation/base/exception.h"

#include <gtest/gtest.h>

#include "platform/ce/errors.h"
#include "tests/support/foundation/bstring_probe.h"

namespace {

using velora::testing::Text;

struct HresultCase {
  HRESULT hr;
  std::u16string message;
};

TEST(VeloraException, HresultIsWrittenInLowerCaseHex) {
  // Each case is a value and the message it must produce, with no zero padding: 1 gives "0x1" and
  // 0 gives "0x0", while 0x7FFFFFFF keeps all eight digits.
  const HresultCase cases[] = {{E_FAIL, u"0x80004005"}, {1, u"0x1"}, {0, u"0x0"}, {0x7FFFFFFF, u"0x7fffffff"}};
  for (const auto& c : cases) {
    const Velora::Exception e(c.hr, u"Velora::services::contacts::PoomDatabase::Select", 64);
    EXPECT_EQ(Text(e.GetMessage()), c.message);
  }
}

TEST(VeloraException, KeepsItsFieldsThroughCopiesAndAnswersTheStandardWhat) {
  try {
    throw Velora::Exception(Velora::string(u"There are no string properties on CallLog Queries"),
                            u"Velora::database::CallLogWhereCondition::SetCondition",
                            17);
  } catch (const std::exception& thrown) {
    // The catch is by std::exception, so the cast proves Velora::Exception derives from it and
    // that its own fields survive the throw.
    const auto* e = dynamic_cast<const Velora::Exception*>(&thrown);
    ASSERT_NE(e, nullptr);
    const Velora::Exception copy(*e);
    EXPECT_EQ(Text(copy.GetMessage()), u"There are no string properties on CallLog Queries");
    EXPECT_EQ(Text(copy.GetFunction()), u"Velora::database::CallLogWhereCondition::SetCondition");
    EXPECT_EQ(copy.GetLine(), 17);
    // what() does not return the stored message; it gives this fixed text whatever was thrown.
    EXPECT_STREQ(thrown.what(), "Unknown exception");
    // Equal headers mean the copy refers to the same text storage as the original, instead of
    // holding its own copy of the characters.
    EXPECT_EQ(velora::testing::HeaderOf(copy.GetMessage()), velora::testing::HeaderOf(e->GetMessage()))
        << "a copy shares the texts";
  }
}

}  // namespace
