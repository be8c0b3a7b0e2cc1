#include "platform/ce/error_words.h"

#include "platform/ce/errors.h"
#include "platform/ce/text.h"

namespace ce {
namespace {

constexpr uint32_t kWin32Facility = 0x80070000u;

}  // namespace

const char16_t* ErrorWords(DWORD error) {
  switch (error) {
    case ERROR_TOO_MANY_OPEN_FILES: return u"out of descriptors";
    case ERROR_ACCESS_DENIED: return u"access denied";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return u"out of memory";
    case ERROR_DISK_FULL: return u"the disk is full";
    // Every file the system writes is on the device root.
    case ERROR_WRITE_PROTECT: return u"the device root is on a read-only file system";
    case ERROR_BADDB: return u"the database is damaged";
    case ERROR_MAX_THRDS_REACHED: return u"no thread could be started, the user's limit on processes is reached";
    default: return nullptr;
  }
}

std::u16string ErrorReason(DWORD error) {
  const char16_t* words = ErrorWords(error);
  const std::u16string code = u" (error " + Utf8ToUtf16(std::to_string(error)) + u")";
  return words != nullptr ? u": " + std::u16string(words) + code : code;
}

const char16_t* ResultWords(HRESULT result) {
  if (result == E_FAIL) return u"unspecified failure";
  const auto bits = static_cast<uint32_t>(result);
  if ((bits & 0xFFFF0000u) != kWin32Facility) return nullptr;
  return ErrorWords(bits & 0xFFFFu);
}

}  // namespace ce
