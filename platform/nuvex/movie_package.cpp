/*
 * Packs named entries into a movie file and reads them back. The layout is the 8-byte magic, the
 * version and the entry count, then per entry a length-prefixed name and a length-prefixed data.
 * The 64-byte trailer from BuildMovieTrailer, computed over everything before it, closes the file.
 * Reader consumes the same fields in the same order, each read failing instead of running past the
 * end.
 */
#include "platform/nuvex/movie_package.h"

#include <cstdint>
#include <cstring>
#include <set>

#include "platform/nuvex/movie_trailer.h"

namespace nuvex {
namespace {

constexpr std::string_view kMagic = "NUVEXMOV";
constexpr uint32_t kVersion = 1;

// Little-endian: 0x01020304 is written as the bytes 04 03 02 01, which U32 rebuilds by reading
// byte 3 down to byte 0.
void PutU32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void PutText(std::string& out, std::string_view text) {
  PutU32(out, static_cast<uint32_t>(text.size()));
  out.append(text);
}

// Reads from the front of `bytes`, failing once anything would run past its end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  std::optional<uint32_t> U32() {
    if (bytes_.size() < 4) return std::nullopt;
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes_[i]);
    bytes_.remove_prefix(4);
    return value;
  }

  std::optional<std::string_view> Take(size_t count) {
    if (bytes_.size() < count) return std::nullopt;
    const std::string_view taken = bytes_.substr(0, count);
    bytes_.remove_prefix(count);
    return taken;
  }

  std::optional<std::string_view> Text() {
    const auto size = U32();
    if (!size) return std::nullopt;
    return Take(*size);
  }

  bool Empty() const { return bytes_.empty(); }

 private:
  std::string_view bytes_;
};

}  // namespace

std::string EncodeMoviePackage(const std::vector<MovieEntry>& entries) {
  std::string out(kMagic);
  PutU32(out, kVersion);
  PutU32(out, static_cast<uint32_t>(entries.size()));
  for (const auto& entry : entries) {
    PutText(out, entry.name);
    PutText(out, entry.data);
  }
  const auto trailer = BuildMovieTrailer(out);
  out.append(reinterpret_cast<const char*>(trailer.data()), trailer.size());
  return out;
}

std::optional<std::vector<MovieEntry>> DecodeMoviePackage(std::string_view bytes) {
  if (bytes.size() < kMovieTrailerSize) return std::nullopt;
  const std::string_view content = bytes.substr(0, bytes.size() - kMovieTrailerSize);
  const auto expected = BuildMovieTrailer(content);
  // Compares the stored digest half against a fresh SHA-256 of everything before the trailer, so
  // one changed byte anywhere in the content fails here before any field is read.
  if (std::memcmp(expected.data(), bytes.data() + content.size(), kMovieTrailerHalfSize) != 0) return std::nullopt;

  Reader reader(content);
  const auto magic = reader.Take(kMagic.size());
  const auto version = reader.U32();
  const auto count = reader.U32();
  if (!magic || *magic != kMagic || !version || *version != kVersion || !count) return std::nullopt;
  std::vector<MovieEntry> entries;
  // The views in `names` point into `bytes`, so they stay valid only during this call; each name
  // is copied into its entry.
  std::set<std::string_view> names;
  for (uint32_t i = 0; i < *count; ++i) {
    const auto name = reader.Text();
    const auto data = reader.Text();
    if (!name || !data || !names.insert(*name).second) return std::nullopt;
    entries.push_back({std::string(*name), std::string(*data)});
  }
  if (!reader.Empty()) return std::nullopt;
  return entries;
}

}  // namespace nuvex
