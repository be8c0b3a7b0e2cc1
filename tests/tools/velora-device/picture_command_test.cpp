// velora-device's pictures: made in the format their name asks for, read
// back as the phone's imaging reads them, and the words refused.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/ce/files/paths.h"
#include "platform/ce/text.h"
#include "platform/imaging/decoder.h"
#include "tests/support/device_fixture.h"
#include "tests/support/picture_fixture.h"
#include "tests/tools/velora-device/device_command_fixture.h"
#include "tools/velora-device/commands.h"

namespace {

using PictureCommandTest = velora::testing::DeviceTest;

using Result = velora::testing::InProcessResult;

// RunInProcess captures the exit status and printed output, so each case can check both.
Result Device(const std::vector<std::string>& words) { return velora::testing::RunInProcess(words); }

TEST_F(PictureCommandTest, MakesEachFormatAndTellsItsSizeAndType) {
  const struct {
    const char* path;
    const char* info;
  } cases[] = {
      {"\\My Documents\\My Pictures\\a.jpg", "40\t30\timage/jpeg\n"},
      {"\\My Documents\\My Pictures\\b.PNG", "40\t30\timage/png\n"},
      {"\\Pictures\\New\\c.gif", "40\t30\timage/gif\n"},
      {"\\d.bmp", "40\t30\timage/bmp\n"},
  };
  for (const auto& c : cases) {
    // The extension picks the format whatever its case: "b.PNG" is made and reported as image/png.
    ASSERT_EQ(Device({"picture", "make", c.path, "40", "30"}).exit, 0) << c.path;
    const Result info = Device({"picture", "info", c.path});
    EXPECT_EQ(info.exit, 0) << c.path;
    // info prints width, tab, height, tab and MIME type on one line.
    EXPECT_EQ(info.out, c.info) << c.path;
    // The phone decodes what was made.
    imaging::Bitmap decoded;
    // The phone's decoder takes the UTF-16 device path, not a host path.
    EXPECT_EQ(imaging::DecodeImageFile(ce::Utf8ToUtf16(c.path), decoded), S_OK) << c.path;
    EXPECT_EQ(decoded.GetSize(), (imaging::Size{40, 30})) << c.path;
  }
}

// Exit 1 marks a path that exists but cannot be used, is missing, or is refused; exit 2 marks
// malformed words: a zero or non-numeric size, a missing height, an unknown verb, or no verb.
TEST_F(PictureCommandTest, RefusedWordsAndMissingPictures) {
  // notes.txt exists but is not a picture, so info must fail on its content, not on a missing
  // file.
  velora::testing::WriteHostFileBytes(u"\\notes.txt", "text");
  const struct {
    std::vector<std::string> words;
    int exit;
  } cases[] = {
      {{"picture", "info", "\\missing.png"}, 1},
      {{"picture", "info", "\\notes.txt"}, 1},
      {{"picture", "info", "\\..\\registry.db"}, 1},
      {{"picture", "make", "\\a.tiff", "4", "4"}, 1},
      {{"picture", "make", "\\..\\a.png", "4", "4"}, 1},
      {{"picture", "make", "\\a.png", "0", "4"}, 2},
      {{"picture", "make", "\\a.png", "4", "x"}, 2},
      {{"picture", "make", "\\a.png", "4"}, 2},
      {{"picture", "show", "\\a.png"}, 2},
      {{"picture"}, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(Device(c.words).exit, c.exit) << c.words.back();
  // The a.png rows all fail as usage errors, and none may leave a file behind.
  EXPECT_FALSE(std::filesystem::exists(*ce::MapPath(u"\\a.png")));
}

}  // namespace
