#include "services/media/camera_album/gif_scan.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>

#include "platform/ce/files/paths.h"

namespace Velora::Services::CameraAlbum {
namespace {

constexpr uint8_t kExtension = '!';
constexpr uint8_t kImage = ',';
constexpr uint8_t kGraphicControl = 0xF9;
constexpr uint8_t kGraphicControlSize = 4;
constexpr uint8_t kHasColourTable = 0x80;

// Reads forward; every failed read or skip past the end ends the scan.
class BlockReader {
 public:
  explicit BlockReader(std::istream& in) : in_(in) {}

  std::optional<uint8_t> Byte() {
    const int c = in_.get();
    if (c == std::char_traits<char>::eof()) return std::nullopt;
    return static_cast<uint8_t>(c);
  }

  bool Skip(std::streamoff count) {
    in_.seekg(count, std::ios::cur);
    return static_cast<bool>(in_);
  }

  bool ReadSignature() {
    char signature[6];
    if (!in_.read(signature, sizeof signature)) return false;
    return std::memcmp(signature, "GIF87a", 6) == 0 || std::memcmp(signature, "GIF89a", 6) == 0;
  }

  // Sub-blocks up to the zero-length one; the first one's length is the
  // block size of the extension they belong to.
  bool SkipSubBlocks(uint8_t* firstLength = nullptr) {
    for (bool first = true;; first = false) {
      const auto length = Byte();
      if (!length) return false;
      if (first && firstLength) *firstLength = *length;
      if (*length == 0) return true;
      if (!Skip(*length)) return false;
    }
  }

  bool SkipColourTable(uint8_t flags) { return (flags & kHasColourTable) == 0 || Skip(3 << ((flags & 7) + 1)); }

 private:
  std::istream& in_;
};

}  // namespace

bool IsAnimatedGif(std::istream& in) {
  BlockReader reader(in);
  // Signature, screen size, flags, background colour and aspect: 13 bytes.
  if (!reader.ReadSignature() || !reader.Skip(4)) return false;
  const auto screenFlags = reader.Byte();
  if (!screenFlags || !reader.Skip(2) || !reader.SkipColourTable(*screenFlags)) return false;
  int images = 0;
  // The block size of the graphic-control extension before the next image;
  // kNone when there is none.
  constexpr int kNone = -1;
  int graphicControlSize = kNone;
  while (images < 2) {
    const auto block = reader.Byte();
    if (!block) break;
    if (*block == kExtension) {
      const auto label = reader.Byte();
      uint8_t size = 0;
      if (!label || !reader.SkipSubBlocks(&size)) break;
      graphicControlSize = *label == kGraphicControl ? size : kNone;
    } else if (*block == kImage) {
      if (graphicControlSize != kNone && graphicControlSize != kGraphicControlSize) break;
      if (!reader.Skip(8)) break;
      const auto flags = reader.Byte();
      if (!flags || !reader.SkipColourTable(*flags) || !reader.Skip(1) || !reader.SkipSubBlocks()) break;
      ++images;
      graphicControlSize = kNone;
    } else {
      break;
    }
  }
  return images == 2;
}

bool IsAnimatedGif(std::u16string_view cePath) {
  const auto host = ce::MapPath(cePath);
  if (!host) return false;
  std::ifstream in(*host, std::ios::binary);
  return in && IsAnimatedGif(in);
}

}  // namespace Velora::Services::CameraAlbum
