/*
 * Tests a file-protection layer over files in the device's fs directory, which calls reach through
 * "\\" paths. FileDrmProtectFile turns a plain file into a protected one with a count of display
 * uses, kept as a little-endian 32-bit value in header bytes 8 to 11. FileDrmVerifyRights checks a
 * right without spending it, and FileDrmCommitRights spends one use through a handle from
 * FileDrmCreateFile. The content is read back through that handle with FileDrmReadFile. Plain,
 * missing, cut-off and null inputs are checked for their refusals.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/ce/files/paths.h"
#include "platform/ce/last_error.h"
#include "platform/drm/file_drm.h"
#include "tests/support/device_fixture.h"

namespace velora::testing {
namespace {

class FileDrm : public DeviceTest {
 protected:
  // Writes straight to the host file, around the protection layer, so a test can lay out plain or
  // damaged files.
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(device_.path() / "fs" / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) {
    std::ifstream file(device_.path() / "fs" / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }
  // The display uses left, from the header bytes.
  uint32_t UsesLeft(const std::string& name) {
    const std::string bytes = Read(name);
    uint32_t uses = 0;
    // Byte 8 is the lowest: bytes 02 00 00 00 give 2.
    for (int i = 0; i < 4; ++i) uses |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[8 + i])) << (8 * i);
    return uses;
  }
};

TEST_F(FileDrm, PlainFilesAreNeverProtected) {
  Write("plain.jpg", "picture");
  BOOL isDrm = TRUE;
  ASSERT_EQ(FileDrmIsDRM(u"\\plain.jpg", &isDrm), S_OK);
  EXPECT_EQ(isDrm, FALSE);
  // A plain file has no rights to verify and cannot be opened as protected.
  EXPECT_EQ(FileDrmVerifyRights(nullptr, u"\\plain.jpg", FDRRF_DISPLAY, FDRVF_NOUI), E_FAIL);
  EXPECT_EQ(FileDrmCreateFile(u"\\plain.jpg"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(FileDrm, AMissingFileCannotBeAsked) {
  BOOL isDrm = FALSE;
  EXPECT_EQ(FileDrmIsDRM(u"\\missing.jpg", &isDrm), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  // A path climbing out of the root reads as a missing file.
  EXPECT_EQ(FileDrmIsDRM(u"\\..\\outside", &isDrm), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FileDrmCreateFile(u"\\missing.jpg"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileDrm, ProtectedContentIsReadOnlyThroughTheRightsLayer) {
  Write("song.jpg", "secret content");
  ASSERT_EQ(FileDrmProtectFile(u"\\song.jpg", 2), S_OK);
  // A file already protected cannot be protected again.
  EXPECT_EQ(FileDrmProtectFile(u"\\song.jpg", 2), E_FAIL);
  BOOL isDrm = FALSE;
  // The name matches regardless of case.
  ASSERT_EQ(FileDrmIsDRM(u"\\SONG.JPG", &isDrm), S_OK);
  EXPECT_EQ(isDrm, TRUE);

  const HDRMFILE file = FileDrmCreateFile(u"\\song.jpg");
  ASSERT_NE(file, nullptr);
  // The size counts only the content, 14 for "secret content", not the header.
  EXPECT_EQ(FileDrmGetFileSize(file), 14u);
  char buffer[10] = {};
  DWORD read = 0;
  ASSERT_TRUE(FileDrmReadFile(file, buffer, 6, &read));
  EXPECT_EQ(std::string(buffer, read), "secret");
  // 10 bytes are asked and 8 remain. At the end a read still returns TRUE, with 0 read.
  ASSERT_TRUE(FileDrmReadFile(file, buffer, 10, &read));
  EXPECT_EQ(std::string(buffer, read), " content");
  ASSERT_TRUE(FileDrmReadFile(file, buffer, 10, &read));
  EXPECT_EQ(read, 0u);
  EXPECT_TRUE(FileDrmCloseFile(file));
}

TEST_F(FileDrm, CommittingSpendsDisplayUsesUntilNoneAreLeft) {
  Write("p.jpg", "x");
  ASSERT_EQ(FileDrmProtectFile(u"\\p.jpg", 2), S_OK);
  const HDRMFILE file = FileDrmCreateFile(u"\\p.jpg");
  ASSERT_NE(file, nullptr);
  // Verifying spends nothing. Each commit spends one use and rewrites the header, from 2 to 1 to
  // 0.
  EXPECT_EQ(FileDrmVerifyRights(nullptr, u"\\p.jpg", FDRRF_DISPLAY, FDRVF_NOUI), S_OK);
  EXPECT_EQ(FileDrmCommitRights(file, FDRRF_DISPLAY, FDRVF_NOUI), S_OK);
  EXPECT_EQ(UsesLeft("p.jpg"), 1u);
  EXPECT_EQ(FileDrmCommitRights(file, FDRRF_DISPLAY, FDRVF_NOUI), S_OK);
  EXPECT_EQ(UsesLeft("p.jpg"), 0u);
  EXPECT_EQ(FileDrmVerifyRights(nullptr, u"\\p.jpg", FDRRF_DISPLAY, FDRVF_NOUI), E_DRM_NO_RIGHTS);
  EXPECT_EQ(FileDrmCommitRights(file, FDRRF_DISPLAY, FDRVF_NOUI), E_DRM_NO_RIGHTS);
  // PLAY fails too, since only display uses are granted.
  EXPECT_EQ(FileDrmCommitRights(file, FDRRF_PLAY, FDRVF_NOUI), E_DRM_NO_RIGHTS);
  EXPECT_TRUE(FileDrmCloseFile(file));
}

TEST_F(FileDrm, UnlimitedUsesStayUnlimited) {
  Write("p.jpg", "x");
  ASSERT_EQ(FileDrmProtectFile(u"\\p.jpg", FDRM_UNLIMITED_USES), S_OK);
  const HDRMFILE file = FileDrmCreateFile(u"\\p.jpg");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(FileDrmCommitRights(file, FDRRF_DISPLAY, FDRVF_NOUI), S_OK);
  // The unlimited value stays as it is after a commit.
  EXPECT_EQ(UsesLeft("p.jpg"), FDRM_UNLIMITED_USES);
  EXPECT_TRUE(FileDrmCloseFile(file));
}

TEST_F(FileDrm, OnlyTheDisplayRightIsGranted) {
  Write("p.jpg", "x");
  ASSERT_EQ(FileDrmProtectFile(u"\\p.jpg", 5), S_OK);
  EXPECT_EQ(FileDrmVerifyRights(nullptr, u"\\p.jpg", FDRRF_PLAY, FDRVF_NOUI), E_DRM_NO_RIGHTS);
}

TEST_F(FileDrm, DamagedRightsCannotBeVerified) {
  // The marker of a protected file with its rights cut off.
  Write("cut.jpg", "VLRDRM01\x01");
  BOOL isDrm = FALSE;
  ASSERT_EQ(FileDrmIsDRM(u"\\cut.jpg", &isDrm), S_OK);
  EXPECT_EQ(isDrm, TRUE);
  // The marker makes the file read as protected, but with its rights cut off neither verifying nor
  // opening works.
  EXPECT_EQ(FileDrmVerifyRights(nullptr, u"\\cut.jpg", FDRRF_DISPLAY, FDRVF_NOUI), E_FAIL);
  EXPECT_EQ(FileDrmCreateFile(u"\\cut.jpg"), nullptr);
}

TEST_F(FileDrm, NullHandlesAreRefused) {
  DWORD read = 1;
  char buffer[1];
  EXPECT_FALSE(FileDrmReadFile(nullptr, buffer, 1, &read));
  EXPECT_FALSE(FileDrmCloseFile(nullptr));
  EXPECT_EQ(FileDrmCommitRights(nullptr, FDRRF_DISPLAY, 0), E_INVALIDARG);
  // A null result pointer gives E_POINTER.
  EXPECT_EQ(FileDrmIsDRM(u"\\x", nullptr), E_POINTER);
}

}  // namespace
}  // namespace velora::testing
