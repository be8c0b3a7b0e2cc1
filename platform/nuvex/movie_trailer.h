// The integrity trailer at the end of every movie file: 64 bytes, a digest of
// everything before it and that digest combined with a fixed table. The
// program tests a movie's trailer before it loads the movie; velora-movie
// writes it with the same table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nuvex {

inline constexpr size_t kMovieTrailerHalfSize = 32;
inline constexpr size_t kMovieTrailerSize = 2 * kMovieTrailerHalfSize;

extern const std::array<uint8_t, kMovieTrailerHalfSize> kMovieTrailerTable;

// First half: the SHA-256 digest of `content`; second half: each digest byte
// exclusive-or the table byte at the same position.
std::array<uint8_t, kMovieTrailerSize> BuildMovieTrailer(std::string_view content);

// The start-up test of a movie file: a file that cannot be opened fails; one
// of fewer than 32 bytes passes; one of 32 to 63 bytes fails; otherwise the
// last 64 bytes pass when their second half is their first half exclusive-or
// the table. The digest itself is not checked here.
bool MovieTrailerTest(std::u16string_view cePath);

}  // namespace nuvex
