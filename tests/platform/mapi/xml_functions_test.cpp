// libxml2 is opened when the first e-mail configuration document is read.
#include "platform/mapi/xml_functions.h"

#include <gtest/gtest.h>

#include "platform/ce/debug_output.h"
#include "platform/ce/text.h"

namespace mapi {
namespace {

TEST(XmlFunctionsTest, TheSystemsLibraryHasEverythingTheReaderCalls) {
  ce::DebugOutputCapture capture(true);
  const auto functions = LoadXmlFunctions(kXmlLibrary);
  ASSERT_NE(functions, nullptr) << ce::Utf16ToUtf8(capture.Text());
  EXPECT_EQ(capture.Text(), u"");
  ASSERT_NE(*functions->free, nullptr) << "the deallocator is read through the library's variable";
}

}  // namespace
}  // namespace mapi
