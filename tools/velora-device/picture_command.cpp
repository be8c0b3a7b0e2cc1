// `picture`: a computer putting pictures on the phone, and looking at them.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ce/files/paths.h"
#include "platform/ce/text.h"
#include "platform/imaging/decoder.h"
#include "platform/imaging/encoder.h"
#include "platform/imaging/gif_writer.h"
#include "platform/imaging/host_file.h"
#include "platform/imaging/scale.h"
#include "platform/imaging_kit/device_imaging_kit.h"
#include "platform/imaging_kit/exif_writer.h"
#include "services/media/camera_album/image_thumbnail.h"
#include "services/media/camera_album/kit_allocation.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"

namespace velora::device {
namespace {

using Words = std::vector<std::string>;

// Accepts only a whole decimal word that fits int32 and is at least 1. "640" gives 640, while "",
// "640px", "+640", "0" and a number past int32 give nullopt.
std::optional<int32_t> ParseSide(const std::string& word) {
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (word.empty() || ec != std::errc() || end != word.data() + word.size() || value < 1) return std::nullopt;
  return value;
}

// nullopt when the text is not valid UTF-8 or MapPath gives no host path for it.
std::optional<std::filesystem::path> HostPathOf(const std::string& cePath) {
  const auto text = ce::TryUtf8ToUtf16(cePath);
  if (!text) return std::nullopt;
  return ce::MapPath(*text);
}

// A picture worth looking at: colour ramps across and down, and a light
// frame, so that scaled copies can be told apart from their source.
imaging::Bitmap Generated(int32_t width, int32_t height) {
  // A failed Create returns the bitmap still empty, which Make reports as too large a picture.
  imaging::Bitmap bitmap;
  if (FAILED(bitmap.Create(width, height))) return bitmap;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = bitmap.Row(y);
    for (int32_t x = 0; x < width; ++x) {
      // The frame is the outer 4 pixels of each side. Inside it, byte 0 ramps with x and byte 1
      // with y: x = 50 of a 101-wide picture gives 255 * 50 / 100 = 127. max(1, ...) keeps a
      // 1-pixel side from dividing by zero.
      const bool frame = x < 4 || y < 4 || x >= width - 4 || y >= height - 4;
      row[x * 4 + 0] = frame ? 240 : static_cast<uint8_t>(255 * x / std::max(1, width - 1));
      row[x * 4 + 1] = frame ? 240 : static_cast<uint8_t>(255 * y / std::max(1, height - 1));
      row[x * 4 + 2] = frame ? 240 : 128;
      row[x * 4 + 3] = 255;
    }
  }
  return bitmap;
}

HRESULT EncodeByExtension(const imaging::Bitmap& bitmap, std::string extension, std::vector<uint8_t>& out) {
  // Lower-cases a copy, so ".JPG" and ".jpg" pick the same codec.
  std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
  if (extension == ".jpg" || extension == ".jpeg") return imaging::Encode(bitmap, imaging::Codec::Jpeg, {}, out);
  if (extension == ".png") return imaging::Encode(bitmap, imaging::Codec::Png, {}, out);
  if (extension == ".bmp") return imaging::Encode(bitmap, imaging::Codec::Bmp, {}, out);
  if (extension == ".gif") return imaging::EncodeGif(bitmap, out);
  // An unknown extension gives E_INVALIDARG, which Make reports as no picture format.
  return E_INVALIDARG;
}

// What a camera adds to a picture: the EXIF orientation and thumbnail of a
// JPEG, more frames of a GIF.
struct MakeOptions {
  // Only 1 to 8; ParseMakeOptions refuses larger numbers.
  std::optional<int32_t> orientation;
  bool exifThumbnail = false;
  // 1 leaves the GIF as encoded; N above 1 makes RepeatedFrames write its frame N times.
  int32_t frames = 1;
};

// Reads words[4] on, after `make PATH WIDTH HEIGHT`. An unknown word, a flag without its value, a
// value below 1 or an orientation above 8 fails the whole parse. A repeated flag overwrites the
// earlier one.
std::optional<MakeOptions> ParseMakeOptions(const Words& words) {
  MakeOptions options;
  for (size_t at = 4; at < words.size(); ++at) {
    if (words[at] == "--exif-thumb") {
      options.exifThumbnail = true;
    } else if ((words[at] == "--orientation" || words[at] == "--frames") && at + 1 < words.size()) {
      const auto value = ParseSide(words[++at]);
      if (!value) return std::nullopt;
      // at already points at the value, so words[at - 1] is the flag that asked for it.
      if (words[at - 1] == "--frames") {
        options.frames = *value;
      } else if (*value <= 8) {
        options.orientation = *value;
      } else {
        return std::nullopt;
      }
    } else {
      return std::nullopt;
    }
  }
  return options;
}

// The GIF's one frame repeated: the blocks between the screen (with its
// colour table) and the trailer, N times.
std::vector<uint8_t> RepeatedFrames(const std::vector<uint8_t>& gif, int32_t frames) {
  // A GIF's 6-byte signature and 7-byte screen descriptor take 13 bytes. Bit 7 of the packed byte
  // at offset 10 says a global colour table follows, of 3 << (N + 1) bytes for low bits N. So 0xF7
  // gives 768, and the frame blocks start at 781.
  constexpr size_t kScreen = 13;
  if (gif.size() <= kScreen) return gif;
  const uint8_t flags = gif[10];
  const size_t header = kScreen + ((flags & 0x80) != 0 ? size_t{3} << ((flags & 7) + 1) : 0);
  // Data too short to hold both blocks and a trailer is returned unchanged.
  if (gif.size() <= header + 1) return gif;
  std::vector<uint8_t> out(gif.begin(), gif.begin() + static_cast<std::ptrdiff_t>(header));
  // Everything from the first block up to, but not including, the final trailer byte is copied
  // once per frame, and the trailer is appended once after the loop.
  for (int32_t i = 0; i < frames; ++i)
    out.insert(out.end(), gif.begin() + static_cast<std::ptrdiff_t>(header), gif.end() - 1);
  out.push_back(gif.back());
  return out;
}

HRESULT AddCameraData(const imaging::Bitmap& bitmap, const MakeOptions& options, const std::string& extension,
                      std::vector<uint8_t>& encoded) {
  const bool jpeg = extension == ".jpg" || extension == ".jpeg";
  // Format checks come first: EXIF options need a JPEG and more frames need a GIF, and both are
  // reported as E_INVALIDARG.
  if ((options.orientation || options.exifThumbnail) && !jpeg) return E_INVALIDARG;
  if (options.frames > 1 && extension != ".gif") return E_INVALIDARG;
  if (options.frames > 1) encoded = RepeatedFrames(encoded, options.frames);
  if (!jpeg || (!options.orientation && !options.exifThumbnail)) return S_OK;
  imaging_kit::ExifContent exif{options.orientation, {}};
  if (options.exifThumbnail) {
    imaging::Bitmap small;
    // Thumbnail failures fold into E_FAIL, so Make does not mistake them for the wrong-format
    // E_INVALIDARG.
    const HRESULT hr = imaging::ScaleToFit(bitmap, {160, 120}, small);
    if (FAILED(hr) || FAILED(imaging::Encode(small, imaging::Codec::Jpeg, {}, exif.thumbnail))) return E_FAIL;
  }
  std::vector<uint8_t> withExif;
  if (FAILED(imaging_kit::InsertExif(encoded, exif, withExif))) return E_FAIL;
  encoded = std::move(withExif);
  return S_OK;
}

// Every word is parsed before the path is checked, so bad arguments print usage text first. The
// picture is then generated, encoded and given its camera data, and it is written after its
// folders are made.
int Make(const Words& words, std::ostream& err) {
  if (words.size() < 4) return UsageError(err, "picture make");
  const auto host = HostPathOf(words[1]);
  const auto width = ParseSide(words[2]);
  const auto height = ParseSide(words[3]);
  const auto options = ParseMakeOptions(words);
  if (!width || !height || !options) return UsageError(err, "picture make");
  if (!host) return Fail(err, "not a path on the device: " + words[1]);
  const imaging::Bitmap bitmap = Generated(*width, *height);
  if (bitmap.IsEmpty()) return Fail(err, "too large a picture: " + words[2] + " x " + words[3]);
  // The extension is lower-cased here because AddCameraData compares it as it comes.
  std::string extension = host->extension().string();
  std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
  std::vector<uint8_t> encoded;
  const HRESULT hr = EncodeByExtension(bitmap, extension, encoded);
  if (hr == E_INVALIDARG) return Fail(err, "no picture format for " + words[1] + " (jpg, png, gif or bmp)");
  // A failed encode skips AddCameraData and carries its result into the checks below.
  const HRESULT added = SUCCEEDED(hr) ? AddCameraData(bitmap, *options, extension, encoded) : hr;
  if (added == E_INVALIDARG) return Fail(err, "EXIF data needs a jpg, frames a gif: " + words[1]);
  if (FAILED(added)) return Fail(err, "cannot make the picture for " + words[1] + StoreResultReason(added));
  // create_directories also returns false when the folders already exist, so only a set error code
  // counts as failure.
  if (std::error_code error; !std::filesystem::create_directories(host->parent_path(), error) && error) {
    return Fail(err, "cannot make the folder of " + words[1] + ErrnoReason(error.value()));
  }
  if (const HRESULT written = imaging::ReplaceHostFile(*host, encoded); FAILED(written)) {
    return Fail(err, "cannot write " + words[1] + StoreResultReason(written));
  }
  return kExitOk;
}

// The album's thumbnail of the picture, written to a host file.
int Thumbnail(const Words& words, std::ostream& err) {
  // The CE path is handed to the album unmapped, while HOST-FILE is written directly as a host
  // path.
  if (words.size() != 3) return UsageError(err, "picture thumbnail");
  const auto path = ce::TryUtf8ToUtf16(words[1]);
  if (!path) return Fail(err, "not a path on the device: " + words[1]);
  imaging_kit::DeviceImagingKit kit(Velora::Services::CameraAlbum::ProgramAllocationHooks());
  Velora::Services::CameraAlbum::SourceSize source;
  std::vector<uint8_t> bitmap;
  if (!Velora::Services::CameraAlbum::CreateImageThumbnail(kit, *path, source, bitmap)) {
    return Fail(err, "no thumbnail of " + words[1]);
  }
  if (FAILED(imaging::ReplaceHostFile(words[2], bitmap))) return Fail(err, "cannot write " + words[2]);
  return kExitOk;
}

// An unmappable path, an unreadable file and data whose size cannot be read all report the same
// "no picture" failure.
int Info(const Words& words, std::ostream& out, std::ostream& err) {
  if (words.size() != 2) return UsageError(err, "picture info");
  const auto host = HostPathOf(words[1]);
  std::vector<uint8_t> content;
  imaging::Size size;
  if (!host || FAILED(imaging::ReadHostFile(*host, content)) || FAILED(imaging::ReadImageSize(content, size))) {
    return Fail(err, "no picture at " + words[1]);
  }
  // The MIME type is worked out from the file's bytes, not from its extension.
  out << size.width << '\t' << size.height << '\t' << ce::Utf16ToUtf8(imaging::ImageMimeType(content)) << '\n';
  return kExitOk;
}

// Each subcommand gets the full list, so its own words start at index 1.
int RunPicture(const Words& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return UsageError(err, "picture");
  if (args[0] == "make") return Make(args, err);
  if (args[0] == "info") return Info(args, out, err);
  if (args[0] == "thumbnail") return Thumbnail(args, err);
  return UsageError(err, "picture");
}

}  // namespace

const Command kPictureCommand{
    "picture",
    "picture make CE-PATH WIDTH HEIGHT [--orientation N] [--exif-thumb] [--frames N]\n"
    "\ta generated picture, format by extension (jpg, png, gif, bmp); a jpg may carry the EXIF\n"
    "\torientation N and a 160 x 120 EXIF thumbnail, a gif N copies of its frame\n"
    "picture thumbnail CE-PATH HOST-FILE\tthe album's thumbnail of the picture, as a bitmap file\n"
    "picture info CE-PATH\tWIDTH<TAB>HEIGHT<TAB>MIME; exit 1 when no picture\n",
    RunPicture};

}  // namespace velora::device
