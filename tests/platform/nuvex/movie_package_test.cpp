/*
 * Round-trips entries through EncodeMoviePackage and DecodeMoviePackage and spells out the byte
 * layout: the magic text, a version, an entry count, then each name and body as a little-endian
 * 32-bit length followed by its bytes, and finally the trailer that BuildMovieTrailer makes from
 * everything before it. The reject cases show that decoding refuses a file whose trailer, header,
 * counts, lengths or names do not hold.
 */
#include "platform/nuvex/movie_package.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/nuvex/movie_trailer.h"

namespace {

using nuvex::DecodeMoviePackage;
using nuvex::EncodeMoviePackage;
using nuvex::MovieEntry;

std::string WithTrailer(const std::string& content) {
  const auto trailer = nuvex::BuildMovieTrailer(content);
  return content + std::string(reinterpret_cast<const char*>(trailer.data()), trailer.size());
}

// Little-endian: U32(2) gives the bytes 02 00 00 00.
std::string U32(uint32_t value) {
  return std::string{static_cast<char>(value),
                     static_cast<char>(value >> 8),
                     static_cast<char>(value >> 16),
                     static_cast<char>(value >> 24)};
}

// Length-prefixed text: Text("x=1") is U32(3) followed by x=1.
std::string Text(const std::string& text) { return U32(static_cast<uint32_t>(text.size())) + text; }

TEST(MoviePackageTest, EntriesComeBackInOrderWithAnyBytes) {
  const std::vector<MovieEntry> entries = {
      {"manifest.json", "{\"name\":\"x\"}"},
      {"gizmos/clock.lua", std::string("\0\xff\x01 binary", 10)},
      {"empty.lua", ""},
  };
  EXPECT_EQ(DecodeMoviePackage(EncodeMoviePackage(entries)), entries);
}

TEST(MoviePackageTest, TheLayoutIsMagicVersionCountEntriesTrailer) {
  const std::string expected =
      WithTrailer("NUVEXMOV" + U32(1) + U32(2) + Text("manifest.json") + Text("{}") + Text("a.lua") + Text("x=1"));
  EXPECT_EQ(EncodeMoviePackage({{"manifest.json", "{}"}, {"a.lua", "x=1"}}), expected);
}

struct BadPackage {
  const char* what;
  std::string bytes;
};

class MoviePackageRejectTest : public ::testing::TestWithParam<BadPackage> {};

TEST_P(MoviePackageRejectTest, IsNotAMovie) { EXPECT_FALSE(DecodeMoviePackage(GetParam().bytes)) << GetParam().what; }

const std::string kGood = EncodeMoviePackage({{"manifest.json", "{}"}, {"a.lua", "x=1"}});

std::string Flipped(std::string bytes, size_t at) {
  // XOR with 0x20 changes the byte's value but keeps the file's length.
  bytes[at] ^= 0x20;
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Corruptions, MoviePackageRejectTest,
    ::testing::Values(
        BadPackage{"empty", ""}, BadPackage{"shorter than a trailer", std::string(63, 'x')},
        BadPackage{"a trailer alone", WithTrailer("")}, BadPackage{"a flipped content byte", Flipped(kGood, 20)},
        BadPackage{"a flipped digest byte", Flipped(kGood, kGood.size() - 64)},
        BadPackage{"one byte cut off", kGood.substr(0, kGood.size() - 1)},
        BadPackage{"wrong magic", WithTrailer("NUVEXMOW" + U32(1) + U32(0))},
        BadPackage{"wrong version", WithTrailer("NUVEXMOV" + U32(2) + U32(0))},
        BadPackage{"more entries than present", WithTrailer("NUVEXMOV" + U32(1) + U32(2) + Text("a") + Text("b"))},
        BadPackage{"an entry past the end", WithTrailer("NUVEXMOV" + U32(1) + U32(1) + Text("a") + U32(100) + "b")},
        BadPackage{"bytes after the last entry",
                   WithTrailer("NUVEXMOV" + U32(1) + U32(1) + Text("a") + Text("b") + "!")},
        BadPackage{"a repeated name",
                   WithTrailer("NUVEXMOV" + U32(1) + U32(2) + Text("a") + Text("1") + Text("a") + Text("2"))}));

}  // namespace
