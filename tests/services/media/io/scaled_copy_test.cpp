// The scaled copy written by AsyncImageFactoryLoader: its size, its format
// by encoder number, and the requests refused or completed with 0.
#include <gtest/gtest.h>

#include <string>

#include "platform/imaging/decoder.h"
#include "services/media/io/async_image_factory_loader.h"
#include "tests/services/media/io/io_fixture.h"

namespace velora::testing {
namespace {

using Velora::IO::AsyncImageFactoryLoader;
using Velora::IO::EncoderType;

class ScaledCopyTest : public IoTest {
 protected:
  // The copy's result, or -1 when ResizeImage refused it.
  int Copy(const char16_t* source, EncoderType::Value encoder, int32_t width, int32_t height, bool keepAspect,
           bool allowEnlarge, int32_t quality = 100, const char16_t* destination = u"\\Pictures\\copy") {
    // Each call builds its own loader, so the quality set by one case never reaches another case's
    // copy.
    boost::intrusive_ptr<AsyncImageFactoryLoader> loader(new AsyncImageFactoryLoader);
    Completions completions;
    // The handler is connected before ResizeImage is called, so a completion delivered during the
    // pump below lands in completions.last.
    loader->OnComplete.Connect(&completions, &Completions::Completed);
    loader->SetQuality(quality);
    // A false return means the request was refused at the call, before any work started. Returning
    // -1 keeps that apart from the completion values 0 and 1 that the tests expect.
    if (!loader->ResizeImage(source, destination, encoder, width, height, keepAspect, allowEnlarge)) return -1;
    // completions.last is read right after one pump, so the copy's completion must be delivered
    // within that pump to be seen.
    Pump(1);
    return completions.last;
  }

  // Reads the fixed default destination, so it only describes copies written by Copy with no
  // destination given. A failed size read is recorded as a test failure, but the size is still
  // returned.
  imaging::Size CopySize() {
    const std::string bytes = HostFileBytes(u"\\Pictures\\copy");
    imaging::Size size;
    const std::span data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(imaging::ReadImageSize(data, size), S_OK);
    return size;
  }
};

TEST_F(ScaledCopyTest, SizesFollowTheAspectAndEnlargingRules) {
  WritePicture(u"\\Pictures\\photo.png", Gradient(1600, 1200));
  WritePicture(u"\\Pictures\\small.png", Gradient(200, 100));
  // Traced: 1600x1200 into 320x320 with aspect kept scales by min(0.2, 0.267) = 0.2 and gives
  // 320x240. 200x100 without enlarging stays 200x100. With enlarging it scales by min(1.6, 3.2) =
  // 1.6 and gives 320x160. Dropping the aspect stretches it to 320x320. Without aspect or
  // enlarging, 320x50 caps the width at the source's 200 and gives 200x50.
  const struct {
    const char16_t* source;
    int32_t width, height;
    bool keepAspect, allowEnlarge;
    imaging::Size expected;
  } cases[] = {
      {u"\\Pictures\\photo.png", 320, 320, true, false, {320, 240}},
      {u"\\Pictures\\small.png", 320, 320, true, false, {200, 100}},
      {u"\\Pictures\\small.png", 320, 320, true, true, {320, 160}},
      {u"\\Pictures\\small.png", 320, 320, false, true, {320, 320}},
      {u"\\Pictures\\small.png", 320, 50, false, false, {200, 50}},
  };
  for (const auto& c : cases) {
    // ASSERT rather than EXPECT, so a failed copy stops the test before CopySize reads a file left
    // over from an earlier case.
    ASSERT_EQ(Copy(c.source, EncoderType::PNG, c.width, c.height, c.keepAspect, c.allowEnlarge), 1);
    EXPECT_EQ(CopySize(), c.expected) << c.width << "x" << c.height << " " << c.keepAspect << c.allowEnlarge;
  }
}

TEST_F(ScaledCopyTest, EncoderNumbersChooseTheFormat) {
  WritePicture(u"\\Pictures\\small.png", Gradient(200, 100));
  // Encoders 0, 1 and 4 write a copy starting with the given bytes. 2, 3 and 5 are accepted but
  // complete with 0.
  const struct {
    int32_t encoder;
    int result;
    std::string start;  // the copy's leading bytes
  } cases[] = {
      {0, 1, "BM"},
      {1, 1, "\xFF\xD8\xFF"},
      {2, 0, ""},
      {3, 0, ""},
      {4, 1, "\x89PNG"},
      {5, 0, ""},
  };
  for (const auto& c : cases) {
    // The file is reset to "old" before every case, so a case that completes with 0 can be checked
    // to have left the destination untouched.
    WriteHostFileBytes(u"\\Pictures\\copy", "old");
    EXPECT_EQ(Copy(u"\\Pictures\\small.png", static_cast<EncoderType::Value>(c.encoder), 50, 50, true, false, 50),
              c.result)
        << c.encoder;
    const std::string bytes = HostFileBytes(u"\\Pictures\\copy");
    // A copy that was made is compared by its leading bytes only. A refused one must still hold
    // exactly "old".
    EXPECT_EQ(c.result == 1 ? bytes.substr(0, c.start.size()) : bytes, c.result == 1 ? c.start : "old") << c.encoder;
  }
}

TEST_F(ScaledCopyTest, QualityReachesJpegOnlyAndPngIgnoresIt) {
  WritePicture(u"\\Pictures\\small.png", Gradient(200, 100));
  std::string copies[4];
  const struct {
    EncoderType::Value encoder;
    int32_t quality;
  } cases[] = {{EncoderType::PNG, 50}, {EncoderType::PNG, 100}, {EncoderType::JPEG, 10}, {EncoderType::JPEG, 90}};
  for (size_t i = 0; i < 4; ++i) {
    ASSERT_EQ(Copy(u"\\Pictures\\small.png", cases[i].encoder, 200, 100, true, false, cases[i].quality), 1);
    copies[i] = HostFileBytes(u"\\Pictures\\copy");
  }
  // The PNG copies at quality 50 and 100 must be byte for byte the same.
  EXPECT_EQ(copies[0], copies[1]);
  // A lower JPEG quality must give a strictly smaller file: quality 10 against 90.
  EXPECT_LT(copies[2].size(), copies[3].size());
}

TEST_F(ScaledCopyTest, SizesBeyondTheLimitsCompleteWithZeroAndWriteNothing) {
  WritePicture(u"\\Pictures\\small.png", Gradient(20, 10));
  const struct {
    int32_t width, height;
  } cases[] = {{0, 240}, {320, 0}, {-5, 10}, {16384, 10}, {10, 16384}, {16383, 16383}};
  for (const auto& c : cases) {
    WriteHostFileBytes(u"\\Pictures\\copy", "old");
    EXPECT_EQ(Copy(u"\\Pictures\\small.png", EncoderType::PNG, c.width, c.height, false, true), 0)
        << c.width << "x" << c.height;
    EXPECT_EQ(HostFileBytes(u"\\Pictures\\copy"), "old");
  }
  // The largest side allowed still makes a copy.
  EXPECT_EQ(Copy(u"\\Pictures\\small.png", EncoderType::PNG, 16383, 2, false, true), 1);
}

TEST_F(ScaledCopyTest, RequestsRefusedOrFailed) {
  WritePicture(u"\\Pictures\\small.png", Gradient(20, 10));
  WriteHostFileBytes(u"\\Pictures\\notes.txt", "text");
  const struct {
    const char16_t* source;
    const char16_t* destination;
    int result;
  } cases[] = {
      {u"\\..\\small.png", u"\\Pictures\\copy", -1},
      {u"\\Pictures\\small.png", u"\\Pictures\\..\\..\\copy", -1},
      {u"", u"\\Pictures\\copy", -1},
      {u"\\Pictures\\small.png", u"", -1},
      {u"\\Pictures\\missing.png", u"\\Pictures\\copy", 0},
      {u"\\Pictures\\notes.txt", u"\\Pictures\\copy", 0},
      {u"\\Pictures\\small.png", u"\\Missing\\copy", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Copy(c.source, EncoderType::PNG, 10, 10, true, false, 100, c.destination), c.result);
  }
  // While the copy's thread is reported running, another is refused.
  boost::intrusive_ptr<AsyncImageFactoryLoader> loader(new AsyncImageFactoryLoader);
  // No completion handler is connected here; only the return values of ResizeImage are checked.
  ASSERT_TRUE(loader->ResizeImage(u"\\Pictures\\small.png", u"\\Pictures\\a", EncoderType::PNG, 5, 5, true, false));
  // The first request's work has not been pumped yet, so this second request on the same loader is
  // refused.
  EXPECT_FALSE(loader->ResizeImage(u"\\Pictures\\small.png", u"\\Pictures\\b", EncoderType::PNG, 5, 5, true, false));
  Pump(1);
  // After one pump the first copy is done, and the same loader accepts a new request.
  EXPECT_TRUE(loader->ResizeImage(u"\\Pictures\\small.png", u"\\Pictures\\b", EncoderType::PNG, 5, 5, true, false));
  // Pumps the second copy through as well, so it finishes inside the test.
  Pump(1);
}

}  // namespace
}  // namespace velora::testing
