/*
 * Asks the photo library for a file's upload record and returns the record's first 32-bit word as
 * the status. The library and its one export are bound once per process and kept.
 */
#include "operators/pellam/pellam_photos.h"

#include <array>
#include <bit>
#include <cstring>

#include "operators/pellam/companion_abi.h"
#include "platform/ce/kernel/companion_library.h"

namespace Velora::Operators::Pellam {

namespace {

// The status is the record's first four bytes copied as they lie, so builds are held to
// little-endian targets.
static_assert(std::endian::native == std::endian::little, "the status word is read as the library wrote it");

ce::CompanionExport<PellamPhotoUploadStatus>& UploadStatus() {
  // Never destroyed: the library stays loaded until the process ends.
  static ce::CompanionLibrary* const library = new ce::CompanionLibrary(kPellamPhotoLibrary);
  static auto* const status = new ce::CompanionExport<PellamPhotoUploadStatus>(*library, "PAPIGetUploadStatus");
  return *status;
}

}  // namespace

int32_t PellamPhotos::GetStatus(Velora::string path) {
  // Zero-filled, so a library that answers success without writing leaves a status of 0.
  std::array<uint8_t, kPellamPhotoRecordSize> record{};
  const auto upload = UploadStatus().Get();
  if (upload == nullptr || upload(path.c_str(), record.data()) == 0) return -1;
  int32_t status = 0;
  std::memcpy(&status, record.data(), sizeof status);
  return status;
}

}  // namespace Velora::Operators::Pellam
