/*
 * Tests ImageFile's sizing rules, opening and decoding, scaled saves, encoder lookup, thumbnails
 * and rights-protected pictures. It uses a device fixture whose fs folder holds the device files,
 * plus picture helpers that write and compare pixels. Each ImageFile is opened on a device path
 * and then asked for its image, size, scaled bitmap, nuvex::Image or a saved scaled copy.
 * PictureFolder shows that failed saves leave no files behind. UsesLeft reads a protected file's
 * remaining use count straight from its bytes, to show which call spends a use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/io/image_file.h"
#include "platform/drm/file_drm.h"
#include "platform/imaging/decoder.h"
#include "tests/support/device_fixture.h"
#include "tests/support/picture_fixture.h"

namespace velora::testing {
namespace {

using zentrix::ImageFile;

// Collects written bytes in data and each Commit's flags; a failing writeResult makes every Write
// return it and store nothing.
class MemoryStream : public imaging::OutputStream {
 public:
  explicit MemoryStream(HRESULT writeResult = S_OK) : writeResult_(writeResult) {}
  HRESULT Write(std::span<const uint8_t> bytes) override {
    if (FAILED(writeResult_)) return writeResult_;
    data.insert(data.end(), bytes.begin(), bytes.end());
    return S_OK;
  }
  HRESULT Commit(uint32_t flags) override {
    commitFlags.push_back(flags);
    return S_OK;
  }
  std::vector<uint8_t> data;
  std::vector<uint32_t> commitFlags;

 private:
  HRESULT writeResult_;
};

imaging::Size DecodedSize(const std::u16string& cePath) {
  imaging::Bitmap decoded;
  // Decodes a device file directly, without ImageFile, to check what a save produced.
  EXPECT_EQ(imaging::DecodeImageFile(cePath, decoded), S_OK);
  return decoded.GetSize();
}

uint32_t UsesLeft(const std::u16string& cePath) {
  const std::string bytes = HostFileBytes(cePath);
  uint32_t uses = 0;
  // Reads bytes 8 to 11 of the host file as a little-endian 32-bit count, so bytes 03 00 00 00
  // give 3.
  for (size_t i = 0; i < 4; ++i) uses |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[8 + i])) << (8 * i);
  return uses;
}

TEST(ImageFileSize, FollowsTheAspectAndEnlargingRules) {
  // With keepAspect both sides scale by the smaller of the two box-to-picture ratios, so 600x100
  // into 512 uses 512/600 = 0.853 and the height 85.3 becomes 85. Without force, a picture that
  // fits keeps its size. Without keepAspect each side is clamped to the box, or with force set to
  // it exactly.
  const struct {
    imaging::Size picture, box;
    bool keepAspect, force;
    imaging::Size expected;
  } cases[] = {
      {{2000, 1000}, {512, 512}, true, false, {512, 256}},  // shrinks to fit
      {{300, 200}, {512, 512}, true, false, {300, 200}},    // fits: never enlarged
      {{100, 50}, {512, 512}, true, true, {512, 256}},      // enlarging allowed
      {{600, 100}, {512, 512}, true, false, {512, 85}},     // one side too large is enough
      {{100, 600}, {512, 512}, true, false, {85, 512}},
      {{512, 512}, {512, 512}, true, false, {512, 512}},
      {{40, 20}, {30, 30}, false, false, {30, 20}},  // each side clamped
      {{40, 20}, {100, 10}, false, false, {40, 10}},
      {{40, 20}, {100, 100}, false, true, {100, 100}},  // exactly the box
      {{40, 20}, {10, 10}, false, true, {10, 10}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ImageFile::ScaledSize(c.picture, c.box, c.keepAspect, c.force), c.expected)
        << c.picture.width << "x" << c.picture.height << " into " << c.box.width << "x" << c.box.height
        << " keepAspect " << c.keepAspect << " force " << c.force;
  }
}

class ImageFileTest : public DeviceTest {
 protected:
  // Creates the Pictures folder on the host so that every test can write to it and list it.
  ImageFileTest() { std::filesystem::create_directories(device_.path() / "fs" / "Pictures"); }
  std::vector<std::string> PictureFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(device_.path() / "fs" / "Pictures")) {
      names.push_back(entry.path().filename().string());
    }
    // Sorted so that comparisons do not depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(ImageFileTest, OpenDecodesThePicture) {
  WritePicture(u"\\Pictures\\four.png", FourByTwo());
  ImageFile file;
  ASSERT_EQ(file.Open(u"\\Pictures\\four.png"), S_OK);
  ASSERT_NE(file.GetImage(), nullptr);
  EXPECT_EQ(file.GetImage()->GetSize(), (imaging::Size{4, 2}));
  // Pixels are row-major, so (3, 1) in a 4-wide picture is index 1 × 4 + 3 = 7.
  EXPECT_EQ(PixelAt(*file.GetImage(), 3, 1), kFourByTwo[7]);
  file.Close();
  EXPECT_EQ(file.GetImage(), nullptr);
}

TEST_F(ImageFileTest, OpenFailuresLeaveNoImage) {
  WritePicture(u"\\Pictures\\four.png", FourByTwo());
  WriteHostFileBytes(u"\\Pictures\\notes.txt", "plain text");
  const struct {
    const char16_t* path;
    HRESULT expected;
  } cases[] = {
      {u"\\Pictures\\missing.png", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {u"\\Pictures\\notes.txt", E_FAIL},
      {u"\\..\\escape.png", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
  };
  for (const auto& c : cases) {
    ImageFile file;
    ASSERT_EQ(file.Open(u"\\Pictures\\four.png"), S_OK);
    // Each failure must also drop the picture that was opened before it.
    EXPECT_EQ(file.Open(c.path), c.expected);
    EXPECT_EQ(file.GetImage(), nullptr);
  }
}

TEST_F(ImageFileTest, OpenReadsTheSizeFromTheHeaderAndDecodesOnlyWhenAsked) {
  std::vector<uint8_t> bmp;
  ASSERT_EQ(imaging::Encode(Gradient(600, 400), imaging::Codec::Bmp, {}, bmp), S_OK);
  // The header stays whole; the pixels stop half-way.
  WriteHostFileBytes(u"\\Pictures\\cut.bmp",
                     std::string(bmp.begin(), bmp.begin() + static_cast<std::ptrdiff_t>(bmp.size() / 2)));
  ImageFile file;
  // Open succeeds from the header alone and GetSize reports it, but both decodes fail on the
  // missing pixels and no image is kept.
  ASSERT_EQ(file.Open(u"\\Pictures\\cut.bmp"), S_OK);
  EXPECT_EQ(file.GetSize(), (imaging::Size{600, 400}));
  nuvex::Image image;
  imaging::Bitmap scaled;
  EXPECT_EQ(file.DecodeToImage(image), E_FAIL);
  EXPECT_EQ(file.GetScaledImage(60, 40, true, false, scaled), E_FAIL);
  EXPECT_EQ(file.GetImage(), nullptr);
  file.Close();
  // Close resets the size to 0x0.
  EXPECT_EQ(file.GetSize(), (imaging::Size{0, 0}));
}

TEST_F(ImageFileTest, NothingOpenIsAFailureEverywhere) {
  ImageFile file;
  imaging::Bitmap scaled;
  nuvex::Image image;
  EXPECT_EQ(file.GetScaledImage(10, 10, true, false, scaled), E_FAIL);
  EXPECT_EQ(file.DecodeToImage(image), E_FAIL);
  EXPECT_EQ(file.SaveScaledCopy(u"\\Pictures\\copy.png", u"image/png", 10, 10, true, false, 80), E_FAIL);
  EXPECT_FALSE(image.IsLoaded());
  // No file is created when nothing is open.
  EXPECT_EQ(PictureFolder(), std::vector<std::string>{});
}

TEST_F(ImageFileTest, GetScaledImageResamplesTheOpenedPicture) {
  WritePicture(u"\\Pictures\\four.png", FourByTwo());
  ImageFile file;
  ASSERT_EQ(file.Open(u"\\Pictures\\four.png"), S_OK);
  imaging::Bitmap scaled;
  ASSERT_EQ(file.GetScaledImage(2, 2, true, false, scaled), S_OK);
  // A 4x2 picture in a 2x2 box with its aspect kept becomes 2x1.
  ASSERT_EQ(scaled.GetSize(), (imaging::Size{2, 1}));
  EXPECT_EQ(PixelAt(scaled, 1, 0), (Bgra{191, 128, 191, 223}));
}

TEST_F(ImageFileTest, DecodeToImageFitsInto512WithoutEnlarging) {
  const struct {
    int32_t width, height, expectedWidth, expectedHeight;
  } cases[] = {
      {2000, 1000, 512, 256},
      {300, 200, 300, 200},
      {600, 1200, 256, 512},
      {512, 513, 511, 512},  // single-precision factors: 512 × (float)(512/513) is 511.002
  };
  // For example, 600x1200 into 512 scales by 512/1200 and gives 256x512.
  for (const auto& c : cases) {
    WritePicture(u"\\Pictures\\p.png", Gradient(c.width, c.height));
    ImageFile file;
    ASSERT_EQ(file.Open(u"\\Pictures\\p.png"), S_OK);
    nuvex::Image image;
    ASSERT_EQ(file.DecodeToImage(image), S_OK);
    EXPECT_EQ(image.GetWidth(), c.expectedWidth) << c.width << "x" << c.height;
    EXPECT_EQ(image.GetHeight(), c.expectedHeight) << c.width << "x" << c.height;
  }
}

TEST_F(ImageFileTest, DecodeToImageStoresThePicturesLastRowFirst) {
  const imaging::Bitmap picture = Gradient(300, 200);
  WritePicture(u"\\Pictures\\p.png", picture);
  ImageFile file;
  ASSERT_EQ(file.Open(u"\\Pictures\\p.png"), S_OK);
  nuvex::Image image;
  ASSERT_EQ(file.DecodeToImage(image), S_OK);
  for (int32_t x : {0, 150, 299}) {
    // Row 0 of the stored pixels is the picture's row 199, and row 199 is its row 0.
    EXPECT_EQ(PixelAt(image.GetPixels(), x, 0), PixelAt(picture, x, 199)) << x;
    EXPECT_EQ(PixelAt(image.GetPixels(), x, 199), PixelAt(picture, x, 0)) << x;
  }
}

TEST_F(ImageFileTest, SaveScaledCopySizes) {
  WritePicture(u"\\Pictures\\src.png", Gradient(40, 20));
  const struct {
    int32_t width, height;
    bool keepAspect, force;
    imaging::Size expected;
  } cases[] = {
      {20, 20, true, false, {20, 10}},
      {100, 100, true, false, {40, 20}},
      {100, 100, true, true, {100, 50}},
      {30, 30, false, false, {30, 20}},
      {100, 10, false, false, {40, 10}},
      {100, 100, false, true, {100, 100}},
  };
  ImageFile file;
  ASSERT_EQ(file.Open(u"\\Pictures\\src.png"), S_OK);
  // Each case overwrites copy.png. 40x20 into 20x20 with the aspect kept gives 20x10; into 100x100
  // it stays 40x20 unless force enlarges it to 100x50.
  for (const auto& c : cases) {
    ASSERT_EQ(file.SaveScaledCopy(u"\\Pictures\\copy.png", u"image/png", c.width, c.height, c.keepAspect, c.force, 80),
              S_OK);
    EXPECT_EQ(DecodedSize(u"\\Pictures\\copy.png"), c.expected)
        << c.width << "x" << c.height << " keepAspect " << c.keepAspect << " force " << c.force;
  }
}

TEST_F(ImageFileTest, QualityGoesToTheJpegEncoderOnly) {
  WritePicture(u"\\Pictures\\src.png", Gradient(64, 64));
  ImageFile file;
  ASSERT_EQ(file.Open(u"\\Pictures\\src.png"), S_OK);
  ASSERT_EQ(file.SaveScaledCopy(u"\\Pictures\\low.jpg", u"image/jpeg", 64, 64, true, false, 5), S_OK);
  ASSERT_EQ(file.SaveScaledCopy(u"\\Pictures\\high.jpg", u"image/jpeg", 64, 64, true, false, 95), S_OK);
  // The lower JPEG quality must give the smaller file.
  EXPECT_LT(HostFileBytes(u"\\Pictures\\low.jpg").size(), HostFileBytes(u"\\Pictures\\high.jpg").size());
  // The PNG encoder takes no quality: handing it one would fail the save.
  ASSERT_EQ(file.SaveScaledCopy(u"\\Pictures\\a.png", u"image/png", 64, 64, true, false, 5), S_OK);
  ASSERT_EQ(file.SaveScaledCopy(u"\\Pictures\\b.png", u"image/png", 64, 64, true, false, 95), S_OK);
  // Identical PNG bytes show that the quality never reached the PNG encoder.
  EXPECT_EQ(HostFileBytes(u"\\Pictures\\a.png"), HostFileBytes(u"\\Pictures\\b.png"));
}

TEST_F(ImageFileTest, UnknownMimeTypesHaveNoEncoder) {
  WritePicture(u"\\Pictures\\src.png", FourByTwo());
  ImageFile file;
  ASSERT_EQ(file.Open(u"\\Pictures\\src.png"), S_OK);
  // MIME names must match exactly: a different case, jpg, a leading space or empty text finds no
  // encoder, and no file is written.
  for (const char16_t* mime : {u"image/gif", u"image/JPEG", u"image/jpg", u" image/png", u""}) {
    EXPECT_EQ(file.SaveScaledCopy(u"\\Pictures\\copy", mime, 4, 2, true, false, 80), E_FAIL);
    imaging::Codec codec{};
    EXPECT_EQ(ImageFile::FindEncoder(mime, codec), E_FAIL);
  }
  EXPECT_EQ(PictureFolder(), std::vector<std::string>{"src.png"});
}

TEST_F(ImageFileTest, AFailedSaveKeepsTheOldPicture) {
  WritePicture(u"\\Pictures\\src.png", FourByTwo());
  WritePicture(u"\\Pictures\\old.jpg", Gradient(8, 8), imaging::Codec::Jpeg);
  const std::string old = HostFileBytes(u"\\Pictures\\old.jpg");
  ImageFile file;
  ASSERT_EQ(file.Open(u"\\Pictures\\src.png"), S_OK);
  // A quality the JPEG encoder refuses fails after the file's name is known.
  EXPECT_EQ(file.SaveScaledCopy(u"\\Pictures\\old.jpg", u"image/jpeg", 4, 2, true, false, 101), E_INVALIDARG);
  // An unknown type fails too; neither failure changes the old file or leaves another file in the
  // folder.
  EXPECT_EQ(file.SaveScaledCopy(u"\\Pictures\\old.jpg", u"image/gif", 4, 2, true, false, 80), E_FAIL);
  EXPECT_EQ(HostFileBytes(u"\\Pictures\\old.jpg"), old);
  EXPECT_EQ(PictureFolder(), (std::vector<std::string>{"old.jpg", "src.png"}));
  // A good save replaces it.
  ASSERT_EQ(file.SaveScaledCopy(u"\\Pictures\\old.jpg", u"image/jpeg", 4, 2, true, false, 80), S_OK);
  EXPECT_EQ(DecodedSize(u"\\Pictures\\old.jpg"), (imaging::Size{4, 2}));
}

TEST_F(ImageFileTest, SaveToFileNeedsAnImage) {
  // A null image is refused before any file is created.
  EXPECT_EQ(ImageFile::SaveToFile(u"\\Pictures\\x.png", u"image/png", nullptr, 80), E_FAIL);
  EXPECT_EQ(PictureFolder(), std::vector<std::string>{});
}

TEST(ImageFileThumbnail, EncodesAtQualityFiftyAndCommits) {
  const imaging::Bitmap picture = Gradient(32, 32);
  MemoryStream stream;
  ASSERT_EQ(ImageFile::SaveThumbnail(&stream, u"image/jpeg", &picture), S_OK);
  std::vector<uint8_t> expected;
  // The thumbnail must match the JPEG encoding at quality 50 byte for byte, and be committed once
  // with flags 0.
  ASSERT_EQ(imaging::Encode(picture, imaging::Codec::Jpeg, {50}, expected), S_OK);
  EXPECT_EQ(stream.data, expected);
  EXPECT_EQ(stream.commitFlags, std::vector<uint32_t>{0});

  MemoryStream png;
  ASSERT_EQ(ImageFile::SaveThumbnail(&png, u"image/png", &picture), S_OK);
  imaging::Bitmap decoded;
  ASSERT_EQ(imaging::DecodeImage(png.data, decoded), S_OK);
  // PNG is lossless, so a decoded pixel matches the source.
  EXPECT_EQ(PixelAt(decoded, 31, 7), PixelAt(picture, 31, 7));
}

TEST(ImageFileThumbnail, RefusesMissingPartsAndDoesNotCommitAFailedWrite) {
  const imaging::Bitmap picture = FourByTwo();
  MemoryStream stream;
  EXPECT_EQ(ImageFile::SaveThumbnail(nullptr, u"image/jpeg", &picture), E_FAIL);
  EXPECT_EQ(ImageFile::SaveThumbnail(&stream, u"image/jpeg", nullptr), E_FAIL);
  // A null stream, a null picture and an unknown type all fail before any commit.
  EXPECT_EQ(ImageFile::SaveThumbnail(&stream, u"image/tiff", &picture), E_FAIL);
  EXPECT_TRUE(stream.commitFlags.empty());
  MemoryStream full(HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY));
  // The write failure's HRESULT is passed back and the stream is never committed.
  EXPECT_EQ(ImageFile::SaveThumbnail(&full, u"image/jpeg", &picture), HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_TRUE(full.commitFlags.empty());
}

TEST_F(ImageFileTest, AProtectedPictureOpensThroughTheRightsLayerAndCountsOneUse) {
  WritePicture(u"\\Pictures\\drm.png", FourByTwo());
  ASSERT_EQ(FileDrmProtectFile(u"\\Pictures\\drm.png", 3), S_OK);
  imaging::Bitmap direct;
  // The protected bytes no longer decode directly, so a successful Open shows that the rights
  // layer supplied the picture.
  ASSERT_EQ(imaging::DecodeImageFile(u"\\Pictures\\drm.png", direct), E_FAIL);
  {
    ImageFile file;
    ASSERT_EQ(file.Open(u"\\Pictures\\drm.png"), S_OK);
    ASSERT_NE(file.GetImage(), nullptr);
    EXPECT_EQ(PixelAt(*file.GetImage(), 0, 1), kFourByTwo[4]);
    // Opening spends no use; the first Close spends one and the second Close spends none.
    EXPECT_EQ(UsesLeft(u"\\Pictures\\drm.png"), 3u);
    file.Close();
    EXPECT_EQ(UsesLeft(u"\\Pictures\\drm.png"), 2u);
    file.Close();
    EXPECT_EQ(UsesLeft(u"\\Pictures\\drm.png"), 2u);
  }
  {
    // Opening again closes the earlier rights handle (one use), the destructor the second.
    ImageFile file;
    ASSERT_EQ(file.Open(u"\\Pictures\\drm.png"), S_OK);
    ASSERT_EQ(file.Open(u"\\Pictures\\drm.png"), S_OK);
    // Two opens have spent one use, taking 3 down to... no: 2 down to 1; the destructor then
    // spends the last one.
    EXPECT_EQ(UsesLeft(u"\\Pictures\\drm.png"), 1u);
  }
  EXPECT_EQ(UsesLeft(u"\\Pictures\\drm.png"), 0u);
}

TEST_F(ImageFileTest, ARefusedOrUnanswerableRightIsNotOpened) {
  WritePicture(u"\\Pictures\\spent.png", FourByTwo());
  ASSERT_EQ(FileDrmProtectFile(u"\\Pictures\\spent.png", 0), S_OK);
  // cut.png holds only nine bytes; opening it is expected to fail with E_FAIL.
  WriteHostFileBytes(u"\\Pictures\\cut.png", std::string("VLRDRM01\x01", 9));
  const struct {
    const char16_t* path;
    HRESULT expected;
  } cases[] = {{u"\\Pictures\\spent.png", E_DRM_NO_RIGHTS}, {u"\\Pictures\\cut.png", E_FAIL}};
  for (const auto& c : cases) {
    ImageFile file;
    EXPECT_EQ(file.Open(c.path), c.expected);
    EXPECT_EQ(file.GetImage(), nullptr);
    nuvex::Image image;
    EXPECT_EQ(file.DecodeToImage(image), E_FAIL);
  }
  // A refused open spends nothing, so the count stays 0.
  EXPECT_EQ(UsesLeft(u"\\Pictures\\spent.png"), 0u);
}

TEST_F(ImageFileTest, AProtectedFileThatIsNoPictureFailsToDecode) {
  WriteHostFileBytes(u"\\Pictures\\song.png", "music, not a picture");
  ASSERT_EQ(FileDrmProtectFile(u"\\Pictures\\song.png", 2), S_OK);
  ImageFile file;
  // The file opens through the rights layer, but its bytes are not a picture, so Open fails.
  EXPECT_EQ(file.Open(u"\\Pictures\\song.png"), E_FAIL);
  EXPECT_EQ(file.GetImage(), nullptr);
  file.Close();
  // The rights handle was open: closing it counts the use.
  EXPECT_EQ(UsesLeft(u"\\Pictures\\song.png"), 1u);
}

}  // namespace
}  // namespace velora::testing
