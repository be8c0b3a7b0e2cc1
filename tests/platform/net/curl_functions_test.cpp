// libcurl is loaded when the HTTP layer first calls it, once for the process.
#include "platform/net/curl_functions.h"

#include <gtest/gtest.h>

#include "platform/ce/debug_output.h"
#include "platform/ce/text.h"

namespace net {
namespace {

TEST(CurlFunctionsTest, TheSystemsLibraryHasEveryFunctionTheLayerCalls) {
  ce::DebugOutputCapture capture(true);
  const auto functions = LoadCurlFunctions(kCurlLibrary);
  ASSERT_NE(functions, nullptr) << ce::Utf16ToUtf8(capture.Text());
  EXPECT_EQ(capture.Text(), u"");
  const CurlFunctions* process = ProcessCurl();
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(ProcessCurl(), process) << "loaded once for the process";
}

}  // namespace
}  // namespace net
