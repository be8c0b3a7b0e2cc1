#include "platform/nuvex/movie_trailer.h"

#include <nettle/sha2.h>

#include "platform/nuvex/device_file.h"

namespace nuvex {

const std::array<uint8_t, kMovieTrailerHalfSize> kMovieTrailerTable = {
    0x5A, 0xC3, 0x19, 0x8E, 0x27, 0xF4, 0x6B, 0xD0, 0x93, 0x3E, 0xA7, 0x52, 0x0C, 0xE9, 0x74, 0xB1,
    0x48, 0x1F, 0xDA, 0x65, 0xC6, 0x2B, 0x80, 0x7D, 0xE3, 0x36, 0x99, 0x04, 0xBF, 0x5C, 0x71, 0xA8,
};

std::array<uint8_t, kMovieTrailerSize> BuildMovieTrailer(std::string_view content) {
  static_assert(SHA256_DIGEST_SIZE == kMovieTrailerHalfSize);
  std::array<uint8_t, kMovieTrailerSize> trailer{};
  // Nettle's digest needs no set-up of a library: a movie is checked at
  // every start, and OpenSSL's digests first load its providers and their
  // tables (some 2 MB and milliseconds the shell would keep paying).
  sha256_ctx digest;
  sha256_init(&digest);
  sha256_update(&digest, content.size(), reinterpret_cast<const uint8_t*>(content.data()));
  sha256_digest(&digest, SHA256_DIGEST_SIZE, trailer.data());
  for (size_t i = 0; i < kMovieTrailerHalfSize; ++i) {
    trailer[kMovieTrailerHalfSize + i] = trailer[i] ^ kMovieTrailerTable[i];
  }
  return trailer;
}

bool MovieTrailerTest(std::u16string_view cePath) {
  const auto content = ReadDeviceFile(cePath);
  if (!content) return false;
  if (content->size() < kMovieTrailerHalfSize) return true;
  if (content->size() < kMovieTrailerSize) return false;
  const auto* trailer = reinterpret_cast<const uint8_t*>(content->data() + content->size() - kMovieTrailerSize);
  for (size_t i = 0; i < kMovieTrailerHalfSize; ++i) {
    if (trailer[kMovieTrailerHalfSize + i] != (trailer[i] ^ kMovieTrailerTable[i])) return false;
  }
  return true;
}

}  // namespace nuvex
