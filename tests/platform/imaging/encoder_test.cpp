/*
 * Checks the list of installed encoders, the parameters each codec accepts, JPEG quality, and the
 * two output paths, EncodeToFile and EncodeToStream. The file tests run under the DeviceTest
 * fixture and look at the host folder behind "\Pictures". After each call they check the bytes and
 * the folder listing, which shows that a failed encode, write or rename keeps the old picture and
 * leaves no temporary file beside it. Filesystem-specific errors (full disk, read-only mount) need
 * root and are skipped otherwise. The stream test compares against Encode and counts commits.
 */
#include "platform/imaging/encoder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ce/files/device_root.h"
#include "platform/imaging/decoder.h"
#include "tests/support/device_fixture.h"
#include "tests/support/picture_fixture.h"
#include "tests/support/read_only_view.h"
#include "tests/support/small_filesystem.h"

namespace velora::testing {
namespace {

// The names are sorted so that comparisons do not depend on directory iteration order. A temporary
// file left behind would show up as an extra entry.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Appends each Write in the order it arrives and counts Commit calls. Both always return S_OK, so
// any failure must come from the encoder.
class RecordingStream : public imaging::OutputStream {
 public:
  HRESULT Write(std::span<const uint8_t> bytes) override {
    written.insert(written.end(), bytes.begin(), bytes.end());
    return S_OK;
  }
  HRESULT Commit(uint32_t) override {
    ++commits;
    return S_OK;
  }
  std::vector<uint8_t> written;
  int commits = 0;
};

// The order is fixed: JPEG at 0, PNG at 1, BMP at 2.
TEST(ImagingEncoder, InstalledEncodersAreJpegPngAndBmp) {
  const auto encoders = imaging::InstalledEncoders();
  ASSERT_EQ(encoders.size(), 3u);
  EXPECT_EQ(encoders[0].mimeType, u"image/jpeg");
  EXPECT_EQ(encoders[0].codec, imaging::Codec::Jpeg);
  EXPECT_EQ(encoders[1].mimeType, u"image/png");
  EXPECT_EQ(encoders[1].codec, imaging::Codec::Png);
  EXPECT_EQ(encoders[2].mimeType, u"image/bmp");
  EXPECT_EQ(encoders[2].codec, imaging::Codec::Bmp);
}

// JPEG accepts quality from 0 to 100 inclusive and refuses -1 and 101. PNG refuses any quality.
// Whether bytes ends up empty must match failure, so a refused call writes nothing.
TEST(ImagingEncoder, ParametersEachEncoderTakesOrRefuses) {
  const struct {
    imaging::Codec codec;
    std::optional<int32_t> quality;
    HRESULT expected;
  } cases[] = {
      {imaging::Codec::Jpeg, std::nullopt, S_OK},
      {imaging::Codec::Jpeg, 0, S_OK},
      {imaging::Codec::Jpeg, 100, S_OK},
      {imaging::Codec::Jpeg, -1, E_INVALIDARG},
      {imaging::Codec::Jpeg, 101, E_INVALIDARG},
      {imaging::Codec::Png, std::nullopt, S_OK},
      {imaging::Codec::Png, 50, E_INVALIDARG},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes;
    EXPECT_EQ(imaging::Encode(FourByTwo(), c.codec, {c.quality}, bytes), c.expected)
        << static_cast<int>(c.codec) << " quality " << c.quality.value_or(-999);
    EXPECT_EQ(bytes.empty(), FAILED(c.expected));
  }
}

TEST(ImagingEncoder, EmptyBitmapIsAFailure) {
  std::vector<uint8_t> bytes;
  EXPECT_EQ(imaging::Encode(imaging::Bitmap(), imaging::Codec::Png, {}, bytes), E_FAIL);
  EXPECT_EQ(imaging::Encode(imaging::Bitmap(), imaging::Codec::Jpeg, {}, bytes), E_FAIL);
}

// Quality 10 must give a smaller file than 95. Output with no quality set must be byte-identical
// to quality 75, which makes 75 the default.
TEST(ImagingEncoder, JpegQualityReachesTheCompressor) {
  const imaging::Bitmap picture = Gradient(64, 64);
  std::vector<uint8_t> low, high, standard;
  ASSERT_EQ(imaging::Encode(picture, imaging::Codec::Jpeg, {10}, low), S_OK);
  ASSERT_EQ(imaging::Encode(picture, imaging::Codec::Jpeg, {95}, high), S_OK);
  ASSERT_EQ(imaging::Encode(picture, imaging::Codec::Jpeg, {}, standard), S_OK);
  EXPECT_LT(low.size(), high.size());
  std::vector<uint8_t> seventyFive;
  ASSERT_EQ(imaging::Encode(picture, imaging::Codec::Jpeg, {75}, seventyFive), S_OK);
  EXPECT_EQ(standard, seventyFive);
}

// Even at quality 100, JPEG keeps no alpha, so a pixel comes back with alpha 255.
TEST(ImagingEncoder, JpegRoundTripKeepsSizeAndDropsAlpha) {
  std::vector<uint8_t> bytes;
  ASSERT_EQ(imaging::Encode(FourByTwo(), imaging::Codec::Jpeg, {100}, bytes), S_OK);
  imaging::Bitmap decoded;
  ASSERT_EQ(imaging::DecodeImage(bytes, decoded), S_OK);
  EXPECT_EQ(decoded.GetSize(), (imaging::Size{4, 2}));
  EXPECT_EQ(PixelAt(decoded, 3, 1).a, 255);
}

class ImagingEncodeToFile : public DeviceTest {
 protected:
  std::filesystem::path Folder() const { return device_.path() / "fs" / "Pictures"; }
};

// After the call, "old picture" is replaced and the folder lists only a.png. The 0777 mask keeps
// just the permission bits, which must be 0600.
TEST_F(ImagingEncodeToFile, ReplacesAnExistingFileWhole) {
  WriteHostFileBytes(u"\\Pictures\\a.png", "old picture");
  ASSERT_EQ(imaging::EncodeToFile(FourByTwo(), imaging::Codec::Png, {}, u"\\Pictures\\a.png"), S_OK);
  imaging::Bitmap decoded;
  ASSERT_EQ(imaging::DecodeImageFile(u"\\Pictures\\a.png", decoded), S_OK);
  EXPECT_EQ(PixelAt(decoded, 2, 0), kFourByTwo[2]);
  EXPECT_EQ(FolderEntries(Folder()), std::vector<std::string>{"a.png"});
  struct stat status {};
  ASSERT_EQ(stat((Folder() / "a.png").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

// Both refusals happen before anything is written. The old bytes stay, and no extra entry appears.
TEST_F(ImagingEncodeToFile, AFailedEncodeLeavesTheOldFileAndNoTemporary) {
  WriteHostFileBytes(u"\\Pictures\\a.jpg", "old picture");
  EXPECT_EQ(imaging::EncodeToFile(FourByTwo(), imaging::Codec::Jpeg, {101}, u"\\Pictures\\a.jpg"), E_INVALIDARG);
  EXPECT_EQ(imaging::EncodeToFile(imaging::Bitmap(), imaging::Codec::Png, {}, u"\\Pictures\\a.jpg"), E_FAIL);
  EXPECT_EQ(HostFileBytes(u"\\Pictures\\a.jpg"), "old picture");
  EXPECT_EQ(FolderEntries(Folder()), std::vector<std::string>{"a.jpg"});
}

TEST_F(ImagingEncodeToFile, AFailedWriteLeavesTheOldFile) {
  WriteHostFileBytes(u"\\Pictures\\a.png", "old picture");
  // A read-only folder refuses the temporary file: the picture is not deleted first.
  std::filesystem::permissions(Folder(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const HRESULT hr = imaging::EncodeToFile(FourByTwo(), imaging::Codec::Png, {}, u"\\Pictures\\a.png");
  // Full permissions are restored before the skip or any check, so the folder is writable again
  // whatever happens next.
  std::filesystem::permissions(Folder(), std::filesystem::perms::owner_all);
  // The check comes after the call because root ignores the mode bits and the write would succeed.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
  EXPECT_EQ(HostFileBytes(u"\\Pictures\\a.png"), "old picture");
}

TEST_F(ImagingEncodeToFile, AFailedRenameRemovesTheTemporary) {
  // A folder in the picture's place cannot be renamed over.
  std::filesystem::create_directories(Folder() / "a.png" / "inside");
  EXPECT_TRUE(FAILED(imaging::EncodeToFile(FourByTwo(), imaging::Codec::Png, {}, u"\\Pictures\\a.png")));
  // Only a.png remains, still a directory, so the temporary file was removed after the rename
  // failed.
  EXPECT_EQ(FolderEntries(Folder()), std::vector<std::string>{"a.png"});
  EXPECT_TRUE(std::filesystem::is_directory(Folder() / "a.png" / "inside"));
}

// A folder that does not exist and a path escaping the root both give path-not-found.
TEST_F(ImagingEncodeToFile, MissingFolderOrEscapingPathIsPathNotFound) {
  EXPECT_EQ(imaging::EncodeToFile(FourByTwo(), imaging::Codec::Png, {}, u"\\Nowhere\\a.png"),
            HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(imaging::EncodeToFile(FourByTwo(), imaging::Codec::Png, {}, u"\\..\\a.png"),
            HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
}

// A root whose file system refuses the new picture: the refusal says whether
// the disk is full or read-only, and the old picture stays.
TEST_F(ImagingEncodeToFile, AFullOrReadOnlyRootSaysWhichAndLeavesTheOldFile) {
  // A 1 MiB filesystem is mounted under the device folder. The test skips when mounting is not
  // possible.
  const std::filesystem::path small = device_.path() / "small";
  SmallFilesystem disk(small, 1024 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small filesystem needs root";
  // The old picture is written under both roots. The loop ends on device_.path(), so a skip
  // further down leaves the usual root set.
  for (const std::filesystem::path& root : {small, device_.path()}) {
    ce::SetDeviceRoot(root);
    WriteHostFileBytes(u"\\Pictures\\a.png", "old picture");
  }
  disk.Fill();
  // The view exposes the same files as device_.path() through a read-only mount, so the old
  // picture is already there.
  const ReadOnlyView view(device_.path());
  if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
  const struct {
    std::filesystem::path root;
    DWORD error;
  } roots[] = {{small, ERROR_DISK_FULL}, {view.path(), ERROR_WRITE_PROTECT}};
  // The full disk must give ERROR_DISK_FULL and the read-only view ERROR_WRITE_PROTECT. In both
  // cases the old bytes stay.
  for (const auto& [root, error] : roots) {
    ce::SetDeviceRoot(root);
    EXPECT_EQ(imaging::EncodeToFile(FourByTwo(), imaging::Codec::Png, {}, u"\\Pictures\\a.png"),
              HRESULT_FROM_WIN32(error))
        << root;
    EXPECT_EQ(HostFileBytes(u"\\Pictures\\a.png"), "old picture") << root;
  }
  // Puts the usual root back for the rest of the fixture.
  ce::SetDeviceRoot(device_.path());
}

// The stream must receive exactly the bytes Encode produces, with no Commit call. A refused
// quality must write nothing at all.
TEST(ImagingEncodeToStream, WritesTheEncodedPictureWithoutCommitting) {
  RecordingStream stream;
  ASSERT_EQ(imaging::EncodeToStream(FourByTwo(), imaging::Codec::Png, {}, stream), S_OK);
  std::vector<uint8_t> expected;
  ASSERT_EQ(imaging::Encode(FourByTwo(), imaging::Codec::Png, {}, expected), S_OK);
  EXPECT_EQ(stream.written, expected);
  EXPECT_EQ(stream.commits, 0);
  RecordingStream untouched;
  EXPECT_EQ(imaging::EncodeToStream(FourByTwo(), imaging::Codec::Png, {50}, untouched), E_INVALIDARG);
  EXPECT_TRUE(untouched.written.empty());
}

}  // namespace
}  // namespace velora::testing
