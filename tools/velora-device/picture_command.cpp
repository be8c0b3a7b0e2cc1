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
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"

namespace velora::device {
namespace {

using Words = std::vector<std::string>;

std::optional<int32_t> ParseSide(const std::string& word) {
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (word.empty() || ec != std::errc() || end != word.data() + word.size() || value < 1) return std::nullopt;
  return value;
}

std::optional<std::filesystem::path> HostPathOf(const std::string& cePath) {
  const auto text = ce::TryUtf8ToUtf16(cePath);
  if (!text) return std::nullopt;
  return ce::MapPath(*text);
}

// A picture worth looking at: colour ramps across and down, and a light
// frame, so that scaled copies can be told apart from their source.
imaging::Bitmap Generated(int32_t width, int32_t height) {
  imaging::Bitmap bitmap;
  if (FAILED(bitmap.Create(width, height))) return bitmap;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = bitmap.Row(y);
    for (int32_t x = 0; x < width; ++x) {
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
  std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
  if (extension == ".jpg" || extension == ".jpeg") return imaging::Encode(bitmap, imaging::Codec::Jpeg, {}, out);
  if (extension == ".png") return imaging::Encode(bitmap, imaging::Codec::Png, {}, out);
  if (extension == ".bmp") return imaging::Encode(bitmap, imaging::Codec::Bmp, {}, out);
  if (extension == ".gif") return imaging::EncodeGif(bitmap, out);
  return E_INVALIDARG;
}

int Make(const Words& words, std::ostream& err) {
  if (words.size() != 4) return UsageError(err, "picture make");
  const auto host = HostPathOf(words[1]);
  const auto width = ParseSide(words[2]);
  const auto height = ParseSide(words[3]);
  if (!width || !height) return UsageError(err, "picture make");
  if (!host) return Fail(err, "not a path on the device: " + words[1]);
  const imaging::Bitmap bitmap = Generated(*width, *height);
  if (bitmap.IsEmpty()) return Fail(err, "too large a picture: " + words[2] + " x " + words[3]);
  std::vector<uint8_t> encoded;
  const HRESULT hr = EncodeByExtension(bitmap, host->extension().string(), encoded);
  if (hr == E_INVALIDARG) return Fail(err, "no picture format for " + words[1] + " (jpg, png, gif or bmp)");
  std::error_code ignored;
  std::filesystem::create_directories(host->parent_path(), ignored);
  if (FAILED(hr) || FAILED(imaging::ReplaceHostFile(*host, encoded))) return Fail(err, "cannot write " + words[1]);
  return kExitOk;
}

int Info(const Words& words, std::ostream& out, std::ostream& err) {
  if (words.size() != 2) return UsageError(err, "picture info");
  const auto host = HostPathOf(words[1]);
  std::vector<uint8_t> content;
  imaging::Size size;
  if (!host || FAILED(imaging::ReadHostFile(*host, content)) || FAILED(imaging::ReadImageSize(content, size))) {
    return Fail(err, "no picture at " + words[1]);
  }
  out << size.width << '\t' << size.height << '\t' << ce::Utf16ToUtf8(imaging::ImageMimeType(content)) << '\n';
  return kExitOk;
}

int RunPicture(const Words& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return UsageError(err, "picture");
  if (args[0] == "make") return Make(args, err);
  if (args[0] == "info") return Info(args, out, err);
  return UsageError(err, "picture");
}

}  // namespace

const Command kPictureCommand{
    "picture",
    "picture make CE-PATH WIDTH HEIGHT\ta generated picture, format by extension (jpg, png, gif, bmp)\n"
    "picture info CE-PATH\tWIDTH<TAB>HEIGHT<TAB>MIME; exit 1 when no picture\n",
    RunPicture};

}  // namespace velora::device
