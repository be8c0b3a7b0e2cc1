// A fake "nbPellamPhotoAPI.DLL": answers the upload state the device's
// settings hold (HKLM "Software\Velora\Device\Companions\PhotoUpload":
// Answer, 1 by default, and Status, 0 by default, as a 32-bit number) for any
// photo, and writes each call to the journal as "companion photo PATH".
#include <type_traits>

#include "operators/pellam/companion_abi.h"
#include "tools/fakes/companions/companion_device.h"

COMPANION_EXPORT int32_t PAPIGetUploadStatus(const char16_t* path, uint8_t* record) {
  velora::fakes::JournalCall(u"photo", path != nullptr ? path : u"");
  const uint32_t status = velora::fakes::SettingNumber(u"PhotoUpload", u"Status", 0);
  // Little-endian, as the shell reads it.
  for (int byte = 0; byte < 4; ++byte) record[byte] = static_cast<uint8_t>(status >> (8 * byte));
  return static_cast<int32_t>(velora::fakes::SettingNumber(u"PhotoUpload", u"Answer", 1));
}

static_assert(std::is_same_v<decltype(&PAPIGetUploadStatus), PellamPhotoUploadStatus>);
