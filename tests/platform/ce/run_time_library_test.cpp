// A library opened when it is first needed: one that cannot be opened, or
// lacks a function asked for, is refused with one debug line naming it and
// the loader's reason, and is not kept.
#include "platform/ce/run_time_library.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/ce/debug_output.h"
#include "platform/ce/text.h"

namespace ce {
namespace {

using Compress = unsigned long (*)(unsigned long, const unsigned char*, unsigned int);

struct RunTimeLookup {
  const char* library;
  const char* first;   // looked up first
  const char* second;  // then this
  const char* line;    // the debug line's start; empty when the library is usable
  const char* reason;  // part of the loader's words
};

class RunTimeLibraryTest : public ::testing::TestWithParam<RunTimeLookup> {};

TEST_P(RunTimeLibraryTest, KeepsOnlyALibraryWithEveryFunction) {
  const RunTimeLookup& lookup = GetParam();
  DebugOutputCapture capture(true);
  RunTimeLibrary library(u"Test", lookup.library);
  Compress first = nullptr;
  Compress second = nullptr;
  library.Find(lookup.first, first);
  library.Find(lookup.second, second);
  const std::string text = Utf16ToUtf8(capture.Text());
  if (*lookup.line == '\0') {
    EXPECT_TRUE(library.Keep());
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(text, "");
    return;
  }
  EXPECT_FALSE(library.Usable());
  EXPECT_FALSE(library.Keep());
  EXPECT_EQ(second, nullptr) << "nothing is looked up after a refusal";
  EXPECT_TRUE(text.starts_with(lookup.line)) << text;
  EXPECT_NE(text.find(lookup.reason), std::string::npos) << text;
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line: " << text;
}

INSTANTIATE_TEST_SUITE_P(Cases, RunTimeLibraryTest,
                         ::testing::Values(RunTimeLookup{"libz.so.1", "adler32", "crc32", "", ""},
                                           RunTimeLookup{"libvelora-no-such.so.1",
                                                         "adler32",
                                                         "crc32",
                                                         "Test: cannot load libvelora-no-such.so.1: ",
                                                         "cannot open"},
                                           RunTimeLookup{"libz.so.1",
                                                         "velora_no_such_function",
                                                         "crc32",
                                                         "Test: cannot load libz.so.1: ",
                                                         "velora_no_such_function"},
                                           RunTimeLookup{"libz.so.1",
                                                         "adler32",
                                                         "velora_no_such_function",
                                                         "Test: cannot load libz.so.1: ",
                                                         "velora_no_such_function"}));

}  // namespace
}  // namespace ce
