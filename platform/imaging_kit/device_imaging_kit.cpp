/*
 * Implements the imaging kit's sessions and EXIF queries on the device. A session opens on a file,
 * caller-owned memory or a raw bitmap and keeps only the encoded bytes and the picture's size. It
 * then collects a quarter turn and a crop; Render decodes just large enough for the target, turns,
 * cuts and fills the target. Sessions live in blocks from the program's allocation hooks, placed
 * by Adopt and destroyed by Close, which keep the open-session count. AddCrop checks its rectangle
 * against the picture as turned at that moment.
 */
#include "platform/imaging_kit/device_imaging_kit.h"

#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "platform/ce/files/paths.h"
#include "platform/ce/text.h"
#include "platform/imaging/decoder.h"
#include "platform/imaging/host_file.h"
#include "platform/imaging_kit/exif.h"
#include "platform/imaging_kit/render.h"

namespace imaging_kit {

// What a session opened on and what was asked of it; the picture itself is
// decoded only when rendering, at the size the render needs.
struct Session {
  // Owned copy of the file, filled only by OpenFile; `encoded` then points into it.
  std::vector<uint8_t> fileBytes;
  // The bytes Render decodes. They lie in fileBytes for a file, or in the caller's own bytes for
  // OpenMemory, which must then outlive the session; empty for a raw bitmap.
  std::span<const uint8_t> encoded;
  // The caller's description, kept by pointer and not copied; when set, Render converts it instead
  // of decoding.
  const PixelDescription* raw = nullptr;
  // Size before any turn, from the header or the raw description.
  imaging::Size size;
  // Set by AddQuarterTurn; SetQuarterTurn and EndQuarterTurn answer kErrorNoSession until it is.
  bool turnAdded = false;
  // Quarter turns clockwise once a code was set.
  int32_t quarterTurns = 0;
  // In turned coordinates; absent means the whole turned picture.
  std::optional<CropRect> crop;
};

namespace {

// Only ASCII capitals are lowered; other characters compare unchanged.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool ExtensionIs(std::u16string_view extension, std::u16string_view name) {
  if (extension.size() != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (Lower(extension[i]) != name[i]) return false;
  }
  return true;
}

// kTurn270 counts as three turns; every other accepted code is used as its own count.
int32_t QuarterTurnsOf(int32_t code) { return code == kTurn270 ? 3 : code; }

// Accepts the type codes from kJpeg to kTiff in their numeric order.
bool IsOpenable(int32_t type) { return type >= kJpeg && type <= kTiff; }

}  // namespace

DeviceImagingKit::DeviceImagingKit(AllocationHooks hooks) : hooks_(hooks) {}

KitResult DeviceImagingKit::FileTypeOf(std::u16string_view cePath, int32_t& type) {
  // A dot before the last backslash belongs to a folder name, so \a.b\photo has no extension.
  // photo.JPG still matches jpg, since only the path's side is lowered.
  const size_t dot = cePath.rfind(u'.');
  const size_t separator = cePath.rfind(u'\\');
  if (dot == std::u16string_view::npos || (separator != std::u16string_view::npos && dot < separator)) {
    return kErrorUnknownType;
  }
  const std::u16string_view extension = cePath.substr(dot + 1);
  struct Row {
    std::u16string_view extension;
    int32_t type;
  };
  static constexpr Row kTypes[] = {{u"jpg", kJpeg},
                                   {u"jpeg", kJpeg},
                                   {u"jpe", kJpeg},
                                   {u"png", kPng},
                                   {u"gif", kGif},
                                   {u"bmp", kBmp},
                                   {u"wbmp", kWbmp},
                                   {u"tif", kTiff},
                                   {u"tiff", kTiff}};
  // An empty extension, as in photo., matches no row.
  for (const Row& row : kTypes) {
    if (ExtensionIs(extension, row.extension)) {
      type = row.type;
      return kOk;
    }
  }
  return kErrorUnknownType;
}

KitResult DeviceImagingKit::ReadExifOrientation(std::u16string_view cePath, int32_t& orientation) {
  const auto host = ce::MapPath(cePath);
  if (!host) return kErrorNotFound;
  const auto read = ReadOrientation(*host);
  if (!read) return kErrorAbsent;
  orientation = *read;
  return kOk;
}

KitResult DeviceImagingKit::ReadExifThumbnail(std::u16string_view cePath, Memory& out) {
  const auto host = ce::MapPath(cePath);
  if (!host) return kErrorNotFound;
  // An empty result means no thumbnail. Otherwise the copy goes into a hooks block that the caller
  // gives back through FreeMemory.
  const std::vector<uint8_t> bytes = ReadEmbeddedThumbnail(*host);
  if (bytes.empty()) return kErrorAbsent;
  auto* block = static_cast<uint8_t*>(hooks_.allocate(static_cast<uint32_t>(bytes.size())));
  if (!block) return kErrorNoMemory;
  std::memcpy(block, bytes.data(), bytes.size());
  out = {static_cast<uint32_t>(bytes.size()), block};
  return kOk;
}

// Size and pointer are cleared after the release, so the caller's Memory no longer refers to the
// block.
void DeviceImagingKit::FreeMemory(Memory& block) {
  hooks_.release(block.data);
  block = {};
}

// Vendor segments are never found on the device.
KitResult DeviceImagingKit::ReadVendorSegment(std::u16string_view) { return kErrorAbsent; }

KitResult DeviceImagingKit::Adopt(Session* session, Session*& out) {
  // On failure nothing is counted, and the local session in the caller is destroyed as usual.
  void* place = hooks_.allocate(sizeof(Session));
  if (!place) return kErrorNoMemory;
  // Moving the vector keeps its buffer, so `encoded` still points at the bytes the session now
  // owns.
  out = new (place) Session(std::move(*session));
  // Each successful Adopt is matched by one decrement in Close.
  ++openSessions_;
  return kOk;
}

KitResult DeviceImagingKit::OpenFile(std::u16string_view cePath, int32_t type, Session*& out) {
  if (!IsOpenable(type)) return kErrorUnknownType;
  const auto host = ce::MapPath(cePath);
  if (!host) return kErrorNotFound;
  Session session;
  // Any read failure, one for lack of memory included, is reported as not found.
  if (FAILED(imaging::ReadHostFile(*host, session.fileBytes))) return kErrorNotFound;
  // Only the size is read here; decoding waits for Render.
  if (FAILED(imaging::ReadImageSize(session.fileBytes, session.size))) return kErrorDecode;
  // Set after reading, so the span covers the filled buffer.
  session.encoded = session.fileBytes;
  return Adopt(&session, out);
}

KitResult DeviceImagingKit::OpenMemory(std::span<const uint8_t> bytes, int32_t type, Session*& out) {
  if (!IsOpenable(type)) return kErrorUnknownType;
  Session session;
  // The bytes are not copied; the session refers to the caller's buffer.
  if (FAILED(imaging::ReadImageSize(bytes, session.size))) return kErrorDecode;
  session.encoded = bytes;
  return Adopt(&session, out);
}

KitResult DeviceImagingKit::OpenRawBitmap(const PixelDescription* raw, Session*& out) {
  // Checked before allocating, so an unusable description never becomes a session.
  if (!raw || !HoldsRaw(*raw)) return kErrorArgument;
  Session session;
  session.raw = raw;
  session.size = {raw->width, raw->height};
  return Adopt(&session, out);
}

KitResult DeviceImagingKit::GetSize(Session* session, ImageSize& size) {
  if (!session) return kErrorNoSession;
  size = {session->size.width, session->size.height};
  return kOk;
}

KitResult DeviceImagingKit::SetDecoderOption(Session* session, int32_t option) {
  if (!session) return kErrorNoSession;
  // Only option 0 is accepted; the session is not changed either way.
  return option == 0 ? kOk : kErrorArgument;
}

KitResult DeviceImagingKit::SetScaleMode(Session* session, int32_t mode) {
  if (!session) return kErrorNoSession;
  // Only mode 0 is accepted and nothing is stored.
  return mode == 0 ? kOk : kErrorArgument;
}

KitResult DeviceImagingKit::AddQuarterTurn(Session* session) {
  if (!session) return kErrorNoSession;
  // Only begins the turn; the angle comes from SetQuarterTurn.
  session->turnAdded = true;
  return kOk;
}

KitResult DeviceImagingKit::SetQuarterTurn(Session* session, int32_t code) {
  if (!session || !session->turnAdded) return kErrorNoSession;
  // Codes outside kTurn270 to kTurn180 are refused, and the current turn stays.
  if (code < kTurn270 || code > kTurn180) return kErrorArgument;
  session->quarterTurns = QuarterTurnsOf(code);
  return kOk;
}

KitResult DeviceImagingKit::EndQuarterTurn(Session* session) {
  // Only checks that a turn was begun; the set turn already applies.
  if (!session || !session->turnAdded) return kErrorNoSession;
  return kOk;
}

KitResult DeviceImagingKit::AddCrop(Session* session, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!session) return kErrorNoSession;
  // An odd number of quarter turns swaps the sides. With 4000 × 3000 and one turn, a crop may be
  // up to 3000 wide and 4000 high.
  const bool swaps = session->quarterTurns % 2 == 1;
  const int32_t turnedWidth = swaps ? session->size.height : session->size.width;
  const int32_t turnedHeight = swaps ? session->size.width : session->size.height;
  // Comparing x with turnedWidth − width rather than adding x + width keeps a large x from
  // overflowing the test.
  if (width < kMinCropSide || height < kMinCropSide || width > kMaxSide || height > kMaxSide || x < 0 || y < 0 ||
      x > turnedWidth - width || y > turnedHeight - height) {
    return kErrorArgument;
  }
  session->crop = CropRect{x, y, width, height};
  return kOk;
}

// The flags argument is not used.
KitResult DeviceImagingKit::Render(Session* session, const PixelDescription& target, int32_t) {
  if (!session) return kErrorNoSession;
  if (target.format != kColorRgb565 || target.width < 1 || target.height < 1 || target.width > kMaxSide ||
      target.height > kMaxSide || target.stride == 0) {
    return kErrorArgument;
  }
  // Crop and cover are worked out in turned coordinates, while decoding happens before turning.
  const int32_t turns = session->quarterTurns;
  const bool swaps = turns % 2 == 1;
  const float turnedWidth = static_cast<float>(swaps ? session->size.height : session->size.width);
  const float turnedHeight = static_cast<float>(swaps ? session->size.width : session->size.height);
  const CropRect crop =
      session->crop.value_or(CropRect{0, 0, static_cast<int32_t>(turnedWidth), static_cast<int32_t>(turnedHeight)});

  imaging::Bitmap source;
  if (session->raw) {
    // A raw bitmap is converted whole; no cover applies.
    if (FAILED(FromRaw(*session->raw, source))) return kErrorArgument;
  } else {
    // Decoded only as large as the cropped part still covers the target.
    const float scale = std::max(static_cast<float>(target.width) / static_cast<float>(crop.width),
                                 static_cast<float>(target.height) / static_cast<float>(crop.height));
    // Each turned side times the scale, rounded up, so the decoded picture is not smaller than the
    // crop needs. Example: 4000 × 3000, crop 1000 × 1000, target 400 × 300 give scale max(0.4,
    // 0.3) = 0.4 and cover 1600 × 1200.
    const auto side = [scale](float length) { return static_cast<int32_t>(std::ceil(length * scale)); };
    // With an odd turn the cover is swapped back to the unturned orientation the decoder sees.
    const imaging::Size cover = swaps ? imaging::Size{side(turnedHeight), side(turnedWidth)}
                                      : imaging::Size{side(turnedWidth), side(turnedHeight)};
    if (FAILED(imaging::DecodeImageCovering(session->encoded, cover, source))) return kErrorDecode;
  }
  imaging::Bitmap turned = TurnClockwise(source, turns);
  // An empty result from TurnClockwise is taken as an allocation failure.
  if (turned.IsEmpty()) return kErrorNoMemory;
  if (session->crop) {
    // The decoded picture may be smaller than the session's size, so the crop is scaled to it.
    // Decoded 1600 wide for 4000 gives fx 0.4, and crop x 1000 and width 1000 both become 400.
    const float fx = static_cast<float>(turned.Width()) / turnedWidth;
    const float fy = static_cast<float>(turned.Height()) / turnedHeight;
    // Origins truncate, while sides round to nearest and stay at least 1.
    const CropRect decoded{static_cast<int32_t>(static_cast<float>(crop.x) * fx),
                           static_cast<int32_t>(static_cast<float>(crop.y) * fy),
                           std::max(1, static_cast<int32_t>(std::lround(static_cast<float>(crop.width) * fx))),
                           std::max(1, static_cast<int32_t>(std::lround(static_cast<float>(crop.height) * fy)))};
    if (FAILED(Cut(turned, decoded, turned))) return kErrorArgument;
  }
  // Any FillCovering failure is reported as an argument error.
  return FAILED(FillCovering(turned, target)) ? kErrorArgument : kOk;
}

void DeviceImagingKit::Close(Session* session) {
  // A null session is ignored and the count stays.
  if (!session) return;
  // The session was placed with placement new in a hooks block, so it is destroyed explicitly
  // before the block is released.
  session->~Session();
  hooks_.release(session);
  --openSessions_;
}

}  // namespace imaging_kit
