// libexif is loaded when the first picture's EXIF data is read or written:
// a library that cannot be used is refused with one debug line and nothing
// of it kept.
#include "platform/imaging_kit/exif_functions.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/ce/debug_output.h"
#include "platform/ce/text.h"
#include "tests/support/library_refusal.h"

namespace imaging_kit {
namespace {

TEST(ExifFunctionsTest, TheSystemsLibraryHasEveryFunctionTheKitCalls) {
  ce::DebugOutputCapture capture(true);
  EXPECT_NE(LoadExifFunctions(kExifLibrary), nullptr) << ce::Utf16ToUtf8(capture.Text());
  EXPECT_EQ(capture.Text(), u"");
  const ExifFunctions* process = ProcessExif();
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(ProcessExif(), process) << "loaded once for the process";
}

struct UnusableExif {
  const char* library;
  const char* reason;  // part of the loader's words
};

class UnusableExifTest : public ::testing::TestWithParam<UnusableExif> {};

TEST_P(UnusableExifTest, IsRefusedWithOneDebugLine) {
  ce::DebugOutputCapture capture(true);
  EXPECT_EQ(LoadExifFunctions(GetParam().library), nullptr);
  EXPECT_TRUE(velora::testing::IsOneRefusalLine(capture.Text(), "EXIF", GetParam().library, GetParam().reason));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusableExifTest,
                         ::testing::Values(UnusableExif{"libvelora-no-such-exif.so.12", "cannot open"},
                                           UnusableExif{"libz.so.1", "exif_data_new"}));

}  // namespace
}  // namespace imaging_kit
