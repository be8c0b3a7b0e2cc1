/*
 * Checks MovieTrailerTest, which opens the file behind a CE path and judges it by its last 64
 * bytes. The trailer's first 32 bytes are the SHA-256 of the content, and each of the next 32 is
 * the digest byte XOR the kMovieTrailerTable byte at the same index. The check compares the second
 * half with the first, not the digest with the content. Files shorter than 32 bytes pass.
 */
#include "platform/nuvex/movie_trailer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/nuvex/movie_package.h"
#include "tests/support/device_fixture.h"

namespace {

class MovieTrailerTest : public velora::testing::DeviceTest {
 protected:
  // Writes fs/Movies/test.nuvex and answers its CE path.
  std::u16string WriteMovie(const std::string& bytes) {
    // The Movies folder under the device's fs folder is what the CE path \Movies maps to.
    std::filesystem::create_directories(device_.path() / "fs" / "Movies");
    std::ofstream(device_.path() / "fs" / "Movies" / "test.nuvex", std::ios::binary) << bytes;
    return u"\\Movies\\test.nuvex";
  }
};

std::string TrailerOf(const std::string& content) {
  const auto trailer = nuvex::BuildMovieTrailer(content);
  return std::string(reinterpret_cast<const char*>(trailer.data()), trailer.size());
}

struct SizeCase {
  size_t size;
  bool passes;
};

class MovieTrailerSizeTest : public MovieTrailerTest, public ::testing::WithParamInterface<SizeCase> {};

// Short files carry no trailer to compare; the bytes are deliberately no trailer.
TEST_P(MovieTrailerSizeTest, ShortFilesPassOnlyBelowHalfATrailer) {
  // Files of 0 to 31 bytes pass; from 32 bytes on, a file of identical bytes fails, since its
  // halves do not agree.
  EXPECT_EQ(nuvex::MovieTrailerTest(WriteMovie(std::string(GetParam().size, '\x5A'))), GetParam().passes);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MovieTrailerSizeTest,
                         ::testing::Values(SizeCase{0, true}, SizeCase{20, true}, SizeCase{31, true},
                                           SizeCase{32, false}, SizeCase{40, false}, SizeCase{63, false},
                                           SizeCase{64, false}, SizeCase{100, false}));

TEST_F(MovieTrailerTest, TheSecondHalfIsTheFirstCombinedWithTheTable) {
  // Only the digest is tabulated here; the second half is checked as that digest XOR the table at
  // the same index.
  const auto trailer = nuvex::BuildMovieTrailer("abc");
  // SHA-256 of "abc".
  const uint8_t digest[32] = {0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea, 0x41, 0x41, 0x40,
                              0xde, 0x5d, 0xae, 0x22, 0x23, 0xb0, 0x03, 0x61, 0xa3, 0x96, 0x17,
                              0x7a, 0x9c, 0xb4, 0x10, 0xff, 0x61, 0xf2, 0x00, 0x15, 0xad};
  for (size_t i = 0; i < 32; ++i) {
    EXPECT_EQ(trailer[i], digest[i]) << i;
    EXPECT_EQ(trailer[32 + i], digest[i] ^ nuvex::kMovieTrailerTable[i]) << i;
  }
}

TEST_F(MovieTrailerTest, AnyContentWithItsTrailerPasses) {
  // Empty content still gets a full 64-byte trailer, which passes on its own.
  EXPECT_TRUE(nuvex::MovieTrailerTest(WriteMovie(TrailerOf(""))));
  EXPECT_TRUE(nuvex::MovieTrailerTest(WriteMovie("content" + TrailerOf("content"))));
}

TEST_F(MovieTrailerTest, APackedMoviePassesAndEveryFlippedTrailerByteFails) {
  const std::string packed = nuvex::EncodeMoviePackage({{"manifest.json", "{}"}});
  EXPECT_TRUE(nuvex::MovieTrailerTest(WriteMovie(packed)));
  // Flipping any one of the last 64 bytes breaks the agreement between the two halves.
  for (size_t i = packed.size() - 64; i < packed.size(); ++i) {
    std::string flipped = packed;
    flipped[i] ^= 0x01;
    EXPECT_FALSE(nuvex::MovieTrailerTest(WriteMovie(flipped))) << "byte " << i;
  }
}

TEST_F(MovieTrailerTest, TheDigestItselfIsNotChecked) {
  std::string packed = nuvex::EncodeMoviePackage({{"manifest.json", "{}"}});
  // Byte 0 lies in the magic; the trailer was not touched and still agrees with itself, so the
  // file passes.
  packed[0] ^= 0x01;
  EXPECT_TRUE(nuvex::MovieTrailerTest(WriteMovie(packed)));
}

TEST_F(MovieTrailerTest, ThePathIsACePath) {
  WriteMovie(std::string(20, 'x'));
  // Differs from the written file in the case of the folder, the name and the extension.
  EXPECT_TRUE(nuvex::MovieTrailerTest(u"\\MOVIES\\Test.NUVEX"));
}

TEST_F(MovieTrailerTest, FilesThatCannotBeOpenedFail) {
  WriteMovie(std::string(20, 'x'));
  // A missing file, a folder, and a path that climbs out of the device root are all refused.
  EXPECT_FALSE(nuvex::MovieTrailerTest(u"\\Movies\\missing.nuvex"));
  EXPECT_FALSE(nuvex::MovieTrailerTest(u"\\Movies"));
  EXPECT_FALSE(nuvex::MovieTrailerTest(u"\\..\\fs\\Movies\\test.nuvex"));
}

}  // namespace
