// A contact's picture: decoded once per contact object into a texture, and
// stored from an image file as a JPEG whose shorter side is at most 256.
#include <span>

#include "foundation/io/image_file.h"
#include "platform/ce/errors.h"
#include "platform/ce/time/clock.h"
#include "platform/imaging/decoder.h"
#include "platform/imaging/output_stream.h"
#include "platform/pim/property_stream.h"
#include "services/contacts/contact_property_table.h"
#include "services/contacts/contacts_log.h"
#include "services/contacts/poom_contact.h"

namespace Velora::services::contacts {
namespace {

constexpr int32_t kLevelTrace = 0;
constexpr int32_t kLevelError = 3;
// Larger pictures may not survive a sync.
constexpr uint32_t kLargestSyncedPicture = 0x7FFF;
// A stored picture larger than this on a side is not decoded at all.
constexpr int32_t kLargestDecodedSide = 4096;
constexpr uint32_t kStoredSide = 256;

// The item's picture stream as the encoder's output.
class PictureStream : public imaging::OutputStream {
 public:
  explicit PictureStream(pim::PropertyStream* stream) : stream_(stream) {}
  HRESULT Write(std::span<const uint8_t> bytes) override {
    ULONG written = 0;
    return stream_->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
  }
  HRESULT Commit(uint32_t flags) override { return stream_->Commit(flags); }

 private:
  pim::PropertyStream* stream_;
};

// The size a picture is stored at: the shorter side 256 when either side is
// larger, the other in proportion; computed in single precision. The scaling
// then clamps each side to the picture's own, so that nothing is enlarged
// (a picture 257 wide and 10 high keeps its size).
imaging::Size StoredSize(uint32_t width, uint32_t height) {
  if (width <= kStoredSide && height <= kStoredSide) return {static_cast<int32_t>(width), static_cast<int32_t>(height)};
  const float ratio = static_cast<float>(width) / static_cast<float>(height);
  if (width < height) return {static_cast<int32_t>(kStoredSide), static_cast<int32_t>(256.0f / ratio)};
  return {static_cast<int32_t>(ratio * 256.0f), static_cast<int32_t>(kStoredSide)};
}

bool DecodePicture(const ByteArray& bytes, nuvex::Image* image) {
  imaging::Bitmap decoded;
  const std::span<const uint8_t> data(bytes.bytes.get(), bytes.length);
  if (FAILED(imaging::DecodeImage(data, decoded))) return false;
  if (decoded.Width() > kLargestDecodedSide || decoded.Height() > kLargestDecodedSide) return false;
  const imaging::BitmapData bits = decoded.LockBits();
  if (!image->LoadMemory(bits.scan0, bits.width, bits.height, 32, bits.stride)) return false;
  // The engine keeps its images bottom row first.
  image->FlipVertical();
  return true;
}

}  // namespace

zentrix::optional<ContactPicture> PoomContact::GetPicture() {
  const DWORD start = GetTickCount();
  if (m_PictureCache.texture && m_PictureChanges != ChangesOfItem()) m_PictureCache = ContactPicture{};
  zentrix::optional<ContactPicture> result;
  if (m_PictureCache.texture) {
    result = m_PictureCache;
  } else {
    ContactProperty property(Picture);
    GetProperty(&property);
    if (property.IsByteArray()) {
      const ByteArray& bytes = property.GetByteArray();
      LogContacts(kLevelTrace,
                  [&](Velora::Log::LogStream& line) { line << u"Picture is " << bytes.length << u" bytes large\n"; });
      if (bytes.length > kLargestSyncedPicture) {
        LogContacts(kLevelError,
                    [](Velora::Log::LogStream& line) { line << u"!!! Picture may be too large to sync !!!\n"; });
        LogContacts(kLevelError, [](Velora::Log::LogStream& line) {
          line << u"\tIf you are using an older build try re-saving the picture\n";
        });
      }
      nuvex::Image image;
      m_PictureChanges = ChangesOfItem();
      if (DecodePicture(bytes, &image) && MakeContactPicture(image, &m_PictureCache)) result = m_PictureCache;
    }
  }
  LogContacts(kLevelTrace, [&](Velora::Log::LogStream& line) {
    line << u"Retrieved contact picture in " << (GetTickCount() - start) << u"\n";
  });
  return result;
}

SetPropertyResult::Value PoomContact::SetPictureByPath(const Velora::string& path) {
  if (!m_ItemRef) return SetPropertyResult::WriteFailed;
  zentrix::ImageFile file;
  if (FAILED(file.Open(path)) || file.GetImage() == nullptr) return SetPropertyResult::WriteFailed;
  const imaging::Size size =
      StoredSize(static_cast<uint32_t>(file.GetImage()->Width()), static_cast<uint32_t>(file.GetImage()->Height()));
  imaging::Bitmap scaled;
  boost::intrusive_ptr<pim::PropertyStream> stream;
  const pim::CEPROPID id = ContactPropertyTable()[Picture].poomId;
  const bool stored = SUCCEEDED(file.GetScaledImage(size.width, size.height, false, false, scaled)) &&
                      SUCCEEDED(m_ItemRef->OpenProperty(id, pim::GENERIC_WRITE, &stream)) &&
                      [&] {
                        PictureStream output(stream.get());
                        return SUCCEEDED(zentrix::ImageFile::SaveThumbnail(&output, u"image/jpeg", &scaled));
                      }() &&
                      SUCCEEDED(m_ItemRef->Save());
  file.Close();
  return stored ? SetPropertyResult::Success : SetPropertyResult::WriteFailed;
}

}  // namespace Velora::services::contacts
