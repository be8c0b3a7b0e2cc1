/*
 * Checks IsAnimatedGif, which answers true once it has read two whole images, against byte streams
 * built from GIF pieces. The pieces are a header with logical screen and global colour table, a
 * graphic control extension, an image descriptor with one data sub-block, a comment extension and
 * a trailer. The table of cases fixes which malformed, truncated or unknown input ends the scan
 * with false. LargeFile checks that the scan stops reading once the second image is done.
 */
#include "services/media/camera_album/gif_scan.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>

#include <gtest/gtest.h>

namespace Velora::Services::CameraAlbum {
namespace {

// Screen 2 × 2 with a global colour table of two colours.
std::string Header() {
  std::string h = "GIF89a";
  // Width 2 and height 2, little-endian, then flags 0x80: a global table of two entries, hence the
  // 6 zero bytes after the background and aspect bytes.
  h += std::string("\x02\x00\x02\x00\x80\x00\x00", 7);
  h += std::string(6, '\0');
  return h;
}

std::string GraphicControl(char size = 4) {
  std::string block = "\x21\xF9";
  block += size;
  // Cast through unsigned char so a size byte above 0x7F does not turn negative.
  block += std::string(static_cast<size_t>(static_cast<unsigned char>(size)), '\0');
  block += '\0';
  return block;
}

// Position and size, flags (a local table of two colours when asked), the
// code size and one sub-block of data.
std::string Image(bool localTable = false) {
  std::string image = ",";
  image += std::string(8, '\0');
  image += localTable ? '\x80' : '\0';
  if (localTable) image += std::string(6, '\0');
  // LZW code size 2, one sub-block of 2 data bytes, then the zero terminator.
  image += std::string("\x02\x02\x4C\x01\x00", 5);
  return image;
}

std::string Comment() {
  return std::string(
      "\x21\xFE\x03"
      "abc\x00",
      7);
}

bool Scan(const std::string& bytes) {
  std::istringstream in(bytes);
  return IsAnimatedGif(in);
}

TEST(GifScanTest, AnimatedOnlyWithTwoWholeImages) {
  struct Case {
    const char* name;
    std::string bytes;
    bool animated;
  };
  // Cutting 4 bytes from two removes the trailer and the last three bytes of the second image's
  // data.
  const std::string two = Header() + GraphicControl() + Image() + GraphicControl() + Image(true) + ";";
  // Per these cases, a graphic control whose size is not 4 fails the scan only when an image
  // follows it directly; a comment in between clears it. No trailer is needed after the second
  // image, but an image after a trailer is never counted.
  const Case cases[] = {
      {"one image", Header() + GraphicControl() + Image() + ";", false},
      {"two images", two, true},
      {"two images without graphic control", Header() + Image() + Comment() + Image() + ";", true},
      {"a comment forgets the graphic control", Header() + GraphicControl(5) + Comment() + Image() + Image(), true},
      {"graphic control of size 5 ends the scan", Header() + Image() + GraphicControl(5) + Image() + ";", false},
      {"graphic control of size 3 ends the scan", Header() + GraphicControl(3) + Image() + Image(), false},
      {"truncated in the second image", two.substr(0, two.size() - 4), false},
      {"truncated in the colour table", Header().substr(0, 15), false},
      {"an unknown block ends the scan", Header() + Image() + "x" + Image(), false},
      {"the trailer ends the scan", Header() + Image() + ";" + Image(), false},
      {"GIF87a", "GIF87a" + Header().substr(6) + Image() + Image(), true},
      {"not a GIF", "GIF90a" + Header().substr(6) + Image() + Image(), false},
      {"under 13 bytes", "GIF89a\x02\x00", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Scan(c.bytes), c.animated) << c.name;
}

// Serves the given start and then zeros up to `size` bytes, remembering how
// far the reader came.
class LargeFile : public std::streambuf {
 public:
  LargeFile(std::string start, std::streamoff size) : start_(std::move(start)), size_(size) {}

  std::streamoff furthest() const { return furthest_; }

 protected:
  int_type underflow() override {
    if (position_ >= size_) return traits_type::eof();
    // Each call serves at most 512 bytes, zeros past start_, and notes the furthest byte served.
    const std::streamoff length = std::min<std::streamoff>(sizeof chunk_, size_ - position_);
    for (std::streamoff i = 0; i < length; ++i) {
      const std::streamoff at = position_ + i;
      chunk_[i] = at < static_cast<std::streamoff>(start_.size()) ? start_[static_cast<size_t>(at)] : '\0';
    }
    setg(chunk_, chunk_, chunk_ + length);
    chunkStart_ = position_;
    position_ += length;
    furthest_ = std::max(furthest_, position_);
    return traits_type::to_int_type(chunk_[0]);
  }

  pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode) override {
    // The logical position is the chunk's start plus how far the get pointer has moved in it.
    // After a seek the get area is emptied, so the next read refills from the target.
    const std::streamoff current = chunkStart_ + (gptr() - eback());
    const std::streamoff target = direction == std::ios_base::cur   ? current + offset
                                  : direction == std::ios_base::beg ? offset
                                                                    : size_ + offset;
    position_ = target;
    setg(chunk_, chunk_, chunk_);
    chunkStart_ = target;
    return target;
  }

 private:
  std::string start_;
  std::streamoff size_;
  std::streamoff position_ = 0;
  std::streamoff chunkStart_ = 0;
  std::streamoff furthest_ = 0;
  char chunk_[512];
};

TEST(GifScanTest, ALargeFileIsReadOnlyToItsSecondImage) {
  constexpr std::streamoff kHundredMegabytes = 100LL << 20;
  LargeFile file(Header() + Image() + Image(), kHundredMegabytes);
  std::istream in(&file);
  EXPECT_TRUE(IsAnimatedGif(in));
  // The header and both images take 19 + 15 + 15 = 49 bytes, all inside the first 512-byte chunk.
  // The 4096 limit allows a few chunks, but nowhere near the 100 MiB.
  EXPECT_LE(file.furthest(), 4096);
}

}  // namespace
}  // namespace Velora::Services::CameraAlbum
