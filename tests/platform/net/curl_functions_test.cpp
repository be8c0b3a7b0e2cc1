// libcurl is loaded when the HTTP layer first calls it: a library that
// cannot be used is refused with one debug line and nothing of it kept.
#include "platform/net/curl_functions.h"

#include <string>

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

struct UnusableCurl {
  const char* library;
  const char* reason;  // part of the loader's words
};

class UnusableCurlTest : public ::testing::TestWithParam<UnusableCurl> {};

TEST_P(UnusableCurlTest, IsRefusedWithOneDebugLine) {
  ce::DebugOutputCapture capture(true);
  EXPECT_EQ(LoadCurlFunctions(GetParam().library), nullptr);
  const std::string text = ce::Utf16ToUtf8(capture.Text());
  EXPECT_TRUE(text.starts_with(std::string("HTTP: cannot load ") + GetParam().library + ": ")) << text;
  EXPECT_NE(text.find(GetParam().reason), std::string::npos) << text;
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line: " << text;
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusableCurlTest,
                         ::testing::Values(UnusableCurl{"libvelora-no-such-curl.so.4", "cannot open"},
                                           UnusableCurl{"libz.so.1", "curl_global_init"}));

}  // namespace
}  // namespace net
