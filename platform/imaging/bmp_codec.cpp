/*
 * Reads and writes Windows bitmap files on top of the Bitmap type. ReadHeader turns the 14-byte
 * file header and either a 12-byte core header or an info header of 40 bytes or more into a
 * Header, which both ReadBmpSize and DecodeBmp start from. DecodeBmp then checks the pixel format
 * and that every stored row lies inside the data, builds a palette or one Channel per colour, and
 * converts row by row into a fresh Bitmap that replaces the output only at the end. EncodeBmp
 * writes a 40-byte info header and 24-bit rows, bottom-up.
 */
#include "platform/imaging/bmp_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace imaging {
namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kInfoHeaderBytes = 40;
// Compression codes of the info header: plain RGB, three bit-field masks, or four with alpha; any
// other code is refused by DecodeBmp.
constexpr uint32_t kRgb = 0;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;

// Little-endian, as every field of the format is stored; span indexing is unchecked, so each
// caller checks the bounds before reading.
uint16_t Read16(std::span<const uint8_t> data, size_t at) {
  return static_cast<uint16_t>(data[at] | (data[at + 1] << 8));
}
uint32_t Read32(std::span<const uint8_t> data, size_t at) {
  return static_cast<uint32_t>(data[at]) | (static_cast<uint32_t>(data[at + 1]) << 8) |
         (static_cast<uint32_t>(data[at + 2]) << 16) | (static_cast<uint32_t>(data[at + 3]) << 24);
}
void Write16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
void Write32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// One channel held in a bit field of a pixel word.
struct Channel {
  // Only the set bits of the mask are kept; Of shifts them down to bit 0.
  uint32_t mask = 0;
  int shift = 0;
  uint32_t maximum = 0;  // the field's largest value; 0 for no field

  // For 0x7C00: shift is 10 and maximum is 31.
  static Channel Of(uint32_t mask) {
    Channel channel;
    if (mask == 0) return channel;
    channel.mask = mask;
    channel.shift = std::countr_zero(mask);
    channel.maximum = mask >> channel.shift;
    return channel;
  }
  // Scales the field to 0..255: with maximum 31, a field of 31 gives 255 and 16 gives 131. The
  // 64-bit product keeps a full 32-bit field times 255 from wrapping. With no field, `absent` is
  // returned.
  uint8_t Get(uint32_t pixel, uint8_t absent) const {
    if (maximum == 0) return absent;
    return static_cast<uint8_t>(uint64_t{(pixel & mask) >> shift} * 255u / maximum);
  }
};

struct Header {
  int32_t width = 0;
  int32_t height = 0;  // rows, always positive
  // Set when the file gave a negative height, meaning the first stored row is the top one.
  bool topDown = false;
  uint32_t bitsPerPixel = 0;
  uint32_t compression = kRgb;
  // The info header's own size field; the palette or masks start right after it.
  uint32_t headerBytes = 0;
  uint32_t pixelOffset = 0;
  // 0 in the file means the full 2^bits entries.
  uint32_t paletteColours = 0;
  uint32_t masks[4] = {};  // red, green, blue, alpha
};

bool ReadHeader(std::span<const uint8_t> data, Header& header) {
  // 18 bytes cover the file header and the header-size field read below; the pixel offset sits at
  // byte 10.
  if (data.size() < kFileHeaderBytes + 4 || data[0] != 'B' || data[1] != 'M') return false;
  header.pixelOffset = Read32(data, 10);
  header.headerBytes = Read32(data, kFileHeaderBytes);
  const size_t info = kFileHeaderBytes;
  // The core header has 16-bit sizes, no sign for row order and no compression field, so
  // compression stays kRgb and rows are bottom-up.
  if (header.headerBytes == kCoreHeaderBytes) {
    if (data.size() < info + kCoreHeaderBytes) return false;
    header.width = Read16(data, info + 4);
    header.height = Read16(data, info + 6);
    header.bitsPerPixel = Read16(data, info + 10);
    return header.width > 0 && header.height > 0;
  }
  // Longer headers are read by the layout of their first 40 bytes.
  if (header.headerBytes < kInfoHeaderBytes || data.size() < info + kInfoHeaderBytes) return false;
  header.width = static_cast<int32_t>(Read32(data, info + 4));
  const auto height = static_cast<int32_t>(Read32(data, info + 8));
  // INT32_MIN is refused because its negation does not fit in int32_t.
  if (header.width < 1 || height == 0 || height == INT32_MIN) return false;
  header.topDown = height < 0;
  header.height = header.topDown ? -height : height;
  header.bitsPerPixel = Read16(data, info + 14);
  header.compression = Read32(data, info + 16);
  header.paletteColours = Read32(data, info + 32);
  if (header.compression == kBitFields || header.compression == kAlphaBitFields) {
    // The masks sit in a longer header, or follow a 40-byte one.
    const size_t count = header.compression == kAlphaBitFields ? 4 : 3;
    const size_t masksAt = info + kInfoHeaderBytes;
    // A 40-byte header gives available 0 and wanted 3, so three masks follow it; a 108-byte one
    // gives (108-40)/4 = 17, capped at 4, so the alpha mask is read too.
    const size_t available = header.headerBytes > kInfoHeaderBytes ? (header.headerBytes - kInfoHeaderBytes) / 4 : 0;
    const size_t wanted = std::max(count, std::min<size_t>(available, 4));
    if (data.size() < masksAt + wanted * 4) return false;
    for (size_t i = 0; i < wanted; ++i) header.masks[i] = Read32(data, masksAt + i * 4);
  } else if (header.bitsPerPixel == 16) {
    header.masks[0] = 0x7C00;
    header.masks[1] = 0x03E0;
    header.masks[2] = 0x001F;
  }
  return true;
}

bool HasPalette(uint32_t bits) { return bits == 1 || bits == 4 || bits == 8; }

}  // namespace

HRESULT ReadBmpSize(std::span<const uint8_t> data, Size& size) {
  Header header;
  if (!ReadHeader(data, header)) return E_FAIL;
  size = {header.width, header.height};
  return S_OK;
}

HRESULT DecodeBmp(std::span<const uint8_t> data, Bitmap& out, BmpFreeTopByte freeTopByte) {
  Header header;
  if (!ReadHeader(data, header)) return E_FAIL;
  // The bits the colour masks claim; a free top byte is one none of them uses.
  const uint32_t colourBits = header.masks[0] | header.masks[1] | header.masks[2];
  // Only for 32-bit files with three masks and no alpha mask does the caller's choice add an alpha
  // mask over the top byte.
  if (freeTopByte == BmpFreeTopByte::Alpha && header.bitsPerPixel == 32 && header.compression == kBitFields &&
      header.masks[3] == 0 && (colourBits & 0xFF000000u) == 0) {
    header.masks[3] = 0xFF000000u;
  }
  const uint32_t bits = header.bitsPerPixel;
  const bool masked = header.compression == kBitFields || header.compression == kAlphaBitFields;
  // Uncompressed data takes any depth below; bit fields only 16 or 32 bits.
  if (header.compression != kRgb && !(masked && (bits == 16 || bits == 32))) return E_FAIL;
  if (!HasPalette(bits) && bits != 16 && bits != 24 && bits != 32) return E_FAIL;
  // Refused before the sizes below are multiplied, so that they cannot overflow.
  if (int64_t{header.width} * header.height > Bitmap::kMaxPixels) return E_OUTOFMEMORY;
  // Rows pad to 4 bytes: width 3 at 24 bits gives (72+31)/32*4 = 12 bytes, width 10 at 1 bit gives
  // 4.
  const int64_t stride = (int64_t{header.width} * bits + 31) / 32 * 4;
  // Testing pixelOffset first keeps the subtraction from wrapping; passing both means every row of
  // stride bytes lies inside data.
  if (header.pixelOffset > data.size() ||
      stride * header.height > static_cast<int64_t>(data.size() - header.pixelOffset)) {
    return E_FAIL;
  }
  std::vector<uint8_t> palette;  // B, G, R per entry
  if (HasPalette(bits)) {
    // Core palette entries are B, G, R; info ones add an unused fourth byte.
    const size_t entryBytes = header.headerBytes == kCoreHeaderBytes ? 3 : 4;
    const size_t maximum = size_t{1} << bits;
    const size_t entries = header.paletteColours == 0 ? maximum : std::min<size_t>(header.paletteColours, maximum);
    const size_t at = kFileHeaderBytes + header.headerBytes;
    if (at + entries * entryBytes > data.size()) return E_FAIL;
    // Sized for all 2^bits indices and zero-filled, so an index past the file's entries reads
    // black.
    palette.assign(maximum * 3, 0);
    for (size_t i = 0; i < entries; ++i) std::memcpy(&palette[i * 3], &data[at + i * entryBytes], 3);
  }
  Bitmap decoded;
  const HRESULT created = decoded.Create(header.width, header.height);
  if (FAILED(created)) return created;
  const Channel red = Channel::Of(header.masks[0]);
  const Channel green = Channel::Of(header.masks[1]);
  const Channel blue = Channel::Of(header.masks[2]);
  const Channel alpha = Channel::Of(header.masks[3]);
  for (int32_t row = 0; row < header.height; ++row) {
    const size_t rowAt = header.pixelOffset + static_cast<size_t>(stride) * static_cast<size_t>(row);
    const uint8_t* source = data.data() + rowAt;
    // In a bottom-up file the first stored row becomes Row(height - 1).
    uint8_t* target = decoded.Row(header.topDown ? row : header.height - 1 - row);
    for (int32_t x = 0; x < header.width; ++x) {
      uint8_t* pixel = target + static_cast<size_t>(x) * Bitmap::kBytesPerPixel;
      if (HasPalette(bits)) {
        const size_t bit = static_cast<size_t>(x) * bits;
        // The leftmost pixel sits in the high bits: at 4 bits, x = 2 is the high nibble of byte 1
        // and x = 3 its low nibble.
        const unsigned index = (source[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        std::memcpy(pixel, &palette[index * 3], 3);
        pixel[3] = 255;
      } else if (bits == 24 || (bits == 32 && !masked)) {
        std::memcpy(pixel, source + static_cast<size_t>(x) * (bits / 8), 3);
        pixel[3] = 255;
      } else {
        const size_t at = rowAt + static_cast<size_t>(x) * (bits / 8);
        // Read from the whole data at the row's absolute offset, inside the bounds checked above.
        const uint32_t word = bits == 16 ? Read16(data, at) : Read32(data, at);
        pixel[0] = blue.Get(word, 0);
        pixel[1] = green.Get(word, 0);
        pixel[2] = red.Get(word, 0);
        pixel[3] = alpha.Get(word, 255);
      }
    }
  }
  out = std::move(decoded);
  return S_OK;
}

HRESULT EncodeBmp(const Bitmap& bitmap, std::vector<uint8_t>& out) {
  if (bitmap.IsEmpty()) return E_FAIL;
  // Each row is padded to 4 bytes: width 5 gives 15 bytes of pixels and 16 of stride.
  const size_t stride = (static_cast<size_t>(bitmap.Width()) * 3 + 3) / 4 * 4;
  const size_t pixelBytes = stride * static_cast<size_t>(bitmap.Height());
  const size_t offset = kFileHeaderBytes + kInfoHeaderBytes;
  // The file-size field holds only 32 bits.
  if (offset + pixelBytes > UINT32_MAX) return E_FAIL;
  std::vector<uint8_t> encoded;
  // Reserving the whole size up front makes this the one place allocation can fail; the appends
  // below stay within capacity.
  try {
    encoded.reserve(offset + pixelBytes);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  encoded.push_back('B');
  encoded.push_back('M');
  Write32(encoded, static_cast<uint32_t>(offset + pixelBytes));
  // Two reserved 16-bit fields; the offset that follows is 54, as the palette is absent.
  Write32(encoded, 0);
  Write32(encoded, static_cast<uint32_t>(offset));
  Write32(encoded, kInfoHeaderBytes);
  Write32(encoded, static_cast<uint32_t>(bitmap.Width()));
  // A positive height marks the rows bottom-up, so the loop below starts from the last row.
  Write32(encoded, static_cast<uint32_t>(bitmap.Height()));
  Write16(encoded, 1);
  Write16(encoded, 24);
  Write32(encoded, kRgb);
  Write32(encoded, static_cast<uint32_t>(pixelBytes));
  Write32(encoded, 2835);  // 72 dots per inch, as pixels per metre
  Write32(encoded, 2835);
  // Colours used and important: none, with no palette.
  Write32(encoded, 0);
  Write32(encoded, 0);
  for (int32_t row = bitmap.Height() - 1; row >= 0; --row) {
    const uint8_t* source = bitmap.Row(row);
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      // The first three bytes of each pixel, B, G, R; alpha is left out.
      encoded.insert(encoded.end(), source + x * Bitmap::kBytesPerPixel, source + x * Bitmap::kBytesPerPixel + 3);
    }
    // Zero padding up to the stride.
    encoded.resize(encoded.size() + stride - static_cast<size_t>(bitmap.Width()) * 3, 0);
  }
  out = std::move(encoded);
  return S_OK;
}

}  // namespace imaging
