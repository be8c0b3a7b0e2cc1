// Reading the media list the indexer writes: UTF-16 little-endian lines of
// ':'-separated fields (path, two numbers, a text).
#pragma once

#include <cstdint>
#include <istream>
#include <string>

namespace Velora::Services::CameraAlbum {

struct MediaListLine {
  std::u16string path;
  int32_t value0 = 0;
  int32_t value1 = 0;
  std::u16string text;
};

// Reads line after line from the stream; byte-order marks and CRs are
// dropped wherever they stand.
class MediaListReader {
 public:
  // A line stops after this many characters and the rest is read as the next
  // line (a line break right after them reads as an empty line, which ends
  // the list); only its first kCountedCharacters count.
  static constexpr size_t kLineCharacters = 1023;
  static constexpr size_t kCountedCharacters = 779;
  // Longer fields would be cut on the phone and name another file, so such a
  // line is skipped.
  static constexpr size_t kLongestField = 259;

  explicit MediaListReader(std::istream& in) : in_(in) {}

  // The next line with a path. False at the end of the list: the end of the
  // stream or the first empty line.
  bool Next(MediaListLine& line);

 private:
  // False at the end of the stream.
  bool ReadCharacter(char16_t& c);
  // False when the list ends here.
  bool ReadLine(std::u16string& line);

  std::istream& in_;
  bool ended_ = false;
};

// Field 2 and 3: leading white space, an optional sign, then digits up to the
// first other character; no digits give 0, and values beyond 32 bits stop at
// its limits.
int32_t ReadDecimal(std::u16string_view field);

}  // namespace Velora::Services::CameraAlbum
