/*
 * Decodes the first frame of a GIF through giflib functions bound at run time. ReadBytes feeds
 * giflib from an in-memory span through Reader, GifFile owns the decoder handle so every early
 * return closes it, and SkipToFirstFrame walks records up to the first image descriptor while
 * noting a transparent index. DecodeGif then copies that frame's rows, in stored order, onto a
 * canvas the size of the logical screen.
 */
#include "platform/imaging/gif_codec.h"

#include <cstring>
#include <vector>

#include "platform/imaging/gif_functions.h"

namespace imaging {
namespace {

// The next unread byte; ReadBytes never moves it past the end of data.
struct Reader {
  std::span<const uint8_t> data;
  size_t at = 0;
};

int ReadBytes(GifFileType* file, GifByteType* buffer, int count) {
  auto* reader = static_cast<Reader*>(file->UserData);
  // A negative count is taken as 0; returning fewer bytes than asked tells giflib the data ran
  // out.
  const size_t wanted = count > 0 ? static_cast<size_t>(count) : 0;
  const size_t n = std::min(wanted, reader->data.size() - reader->at);
  std::memcpy(buffer, reader->data.data() + reader->at, n);
  reader->at += n;
  return static_cast<int>(n);
}

class GifFile {
 public:
  GifFile(const GifFunctions* gif, Reader& reader) : gif_(gif) {
    int error = 0;
    // giflib's error code is dropped; a null handle is all callers check.
    file_ = gif_->decodeOpen(&reader, ReadBytes, &error);
  }
  ~GifFile() {
    if (file_ != nullptr) gif_->decodeClose(file_, nullptr);
  }
  GifFile(const GifFile&) = delete;
  GifFile& operator=(const GifFile&) = delete;
  GifFileType* get() const { return file_; }

 private:
  const GifFunctions* gif_;
  GifFileType* file_ = nullptr;
};

// The rows of an interlaced frame in the order they are stored.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> order;
  order.reserve(static_cast<size_t>(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  // For height 10 the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
  constexpr int kStart[] = {0, 4, 2, 1};
  constexpr int kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
  }
  return order;
}

// Reads records up to the first frame's descriptor; the transparent colour
// of a graphics control block before it is noted (-1 none).
bool SkipToFirstFrame(const GifFunctions* gif, GifFileType* file, int& transparent) {
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (gif->getRecordType(file, &record) != GIF_OK) return false;
    // Reading the descriptor fills file->Image and leaves the frame's pixels next in the stream
    // for getLine.
    if (record == IMAGE_DESC_RECORD_TYPE) return gif->getImageDesc(file) == GIF_OK;
    if (record == TERMINATE_RECORD_TYPE) return false;
    if (record != EXTENSION_RECORD_TYPE) continue;
    int code = 0;
    GifByteType* extension = nullptr;
    if (gif->getExtension(file, &code, &extension) != GIF_OK) return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && extension != nullptr) {
      GraphicsControlBlock block{};
      // extension[0] is the block's length and its data follows; the value may itself be
      // NO_TRANSPARENT_COLOR, and a later block overrides an earlier one.
      if (gif->extensionToGcb(extension[0], extension + 1, &block) == GIF_OK) transparent = block.TransparentColor;
    }
    // The remaining sub-blocks must be read before the next record type can be.
    while (extension != nullptr) {
      if (gif->getExtensionNext(file, &extension) != GIF_OK) return false;
    }
  }
}

}  // namespace

HRESULT DecodeGif(std::span<const uint8_t> data, Bitmap& out) {
  const GifFunctions* gif = ProcessGif();
  if (gif == nullptr) return E_FAIL;
  Reader reader{data};
  GifFile opened(gif, reader);
  GifFileType* file = opened.get();
  if (file == nullptr || file->SWidth < 1 || file->SHeight < 1) return E_FAIL;
  Bitmap canvas;
  // Created before the frame is read, so a screen beyond the limit fails without decoding
  // anything.
  const HRESULT created = canvas.Create(file->SWidth, file->SHeight);
  if (FAILED(created)) return created;
  int transparent = NO_TRANSPARENT_COLOR;
  if (!SkipToFirstFrame(gif, file, transparent)) return E_FAIL;
  const GifImageDesc& frame = file->Image;
  // A frame's local colour map takes precedence over the global one.
  const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : file->SColorMap;
  if (colours == nullptr || frame.Width < 1 || frame.Height < 1) return E_FAIL;
  std::vector<GifByteType> line(static_cast<size_t>(frame.Width));
  for (const int row : RowOrder(frame.Height, frame.Interlace)) {
    // Each stored row is read before the bounds check because giflib hands rows out in sequence;
    // skipping a read would shift every later row.
    if (gif->getLine(file, line.data(), frame.Width) != GIF_OK) return E_FAIL;
    const int y = frame.Top + row;
    if (y < 0 || y >= canvas.Height()) continue;
    uint8_t* target = canvas.Row(y);
    for (int x = 0; x < frame.Width; ++x) {
      const int column = frame.Left + x;
      const int index = line[static_cast<size_t>(x)];
      // Pixels off the canvas, of the transparent index or beyond the map keep what Create left.
      if (column < 0 || column >= canvas.Width() || index == transparent || index >= colours->ColorCount) continue;
      const GifColorType& colour = colours->Colors[index];
      uint8_t* pixel = target + static_cast<size_t>(column) * Bitmap::kBytesPerPixel;
      pixel[0] = colour.Blue;
      pixel[1] = colour.Green;
      pixel[2] = colour.Red;
      pixel[3] = 255;
    }
  }
  out = std::move(canvas);
  return S_OK;
}

}  // namespace imaging
