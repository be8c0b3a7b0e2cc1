// FreeType is opened when the first text is measured.
#include "platform/nuvex/freetype_functions.h"

#include <gtest/gtest.h>

#include "platform/ce/debug_output.h"
#include "platform/ce/text.h"

namespace nuvex {
namespace {

TEST(FreeTypeFunctionsTest, TheSystemsLibraryHasEverythingMeasuringCalls) {
  ce::DebugOutputCapture capture(true);
  const auto functions = LoadFreeTypeFunctions(kFreeTypeLibrary);
  ASSERT_NE(functions, nullptr) << ce::Utf16ToUtf8(capture.Text());
  EXPECT_EQ(capture.Text(), u"");
}

}  // namespace
}  // namespace nuvex
