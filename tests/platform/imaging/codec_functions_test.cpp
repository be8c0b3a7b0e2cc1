// libjpeg, libpng and giflib are each loaded when the first picture of their
// format is read or written: the system's library has every function its
// codec calls, and a library that cannot be used is refused with one debug
// line and nothing of it kept.
#include <string>

#include <gtest/gtest.h>

#include "platform/ce/debug_output.h"
#include "platform/ce/text.h"
#include "platform/imaging/gif_functions.h"
#include "platform/imaging/jpeg_functions.h"
#include "platform/imaging/png_functions.h"
#include "tests/support/library_refusal.h"

namespace imaging {
namespace {

struct CodecLibrary {
  const char* format;  // names the case
  const char* system;  // the soname the codec loads
  const char* missing;
  const char* firstFunction;  // what libz, which has none of them, lacks first
  // Whether the library of that name gave a table.
  bool (*loads)(const std::string& library);
  // The process's table.
  const void* (*process)();
};

class CodecFunctionsTest : public ::testing::TestWithParam<CodecLibrary> {};

TEST_P(CodecFunctionsTest, TheSystemsLibraryHasEveryFunctionTheCodecCalls) {
  ce::DebugOutputCapture capture(true);
  EXPECT_TRUE(GetParam().loads(GetParam().system)) << ce::Utf16ToUtf8(capture.Text());
  EXPECT_EQ(capture.Text(), u"");
  const void* process = GetParam().process();
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(GetParam().process(), process) << "loaded once for the process";
}

TEST_P(CodecFunctionsTest, AnUnusableLibraryIsRefusedWithOneDebugLine) {
  struct Unusable {
    const char* library;
    const char* reason;  // part of the loader's words
  };
  for (const Unusable unusable :
       {Unusable{GetParam().missing, "cannot open"}, Unusable{"libz.so.1", GetParam().firstFunction}}) {
    SCOPED_TRACE(unusable.library);
    ce::DebugOutputCapture capture(true);
    EXPECT_FALSE(GetParam().loads(unusable.library));
    EXPECT_TRUE(velora::testing::IsOneRefusalLine(capture.Text(), "Imaging", unusable.library, unusable.reason));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, CodecFunctionsTest,
    ::testing::Values(CodecLibrary{"Jpeg",
                                   kJpegLibrary,
                                   "libvelora-no-such-jpeg.so.62",
                                   "jpeg_std_error",
                                   [](const std::string& library) { return LoadJpegFunctions(library) != nullptr; },
                                   []() -> const void* { return ProcessJpeg(); }},
                      CodecLibrary{"Png",
                                   kPngLibrary,
                                   "libvelora-no-such-png.so.16",
                                   "png_image_begin_read_from_memory",
                                   [](const std::string& library) { return LoadPngFunctions(library) != nullptr; },
                                   []() -> const void* { return ProcessPng(); }},
                      CodecLibrary{"Gif",
                                   kGifLibrary,
                                   "libvelora-no-such-gif.so.7",
                                   "DGifOpen",
                                   [](const std::string& library) { return LoadGifFunctions(library) != nullptr; },
                                   []() -> const void* { return ProcessGif(); }}),
    [](const ::testing::TestParamInfo<CodecLibrary>& info) { return std::string(info.param.format); });

}  // namespace
}  // namespace imaging
