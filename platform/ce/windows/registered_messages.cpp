// RegisterWindowMessageW: a device root's registered messages are names
// numbered once in run/registered-messages (name_numbers.h), so that a
// program stopped while it registers one makes no other wait and costs no
// name its number.
#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/files/name_numbers.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "platform/ce/windows/windows.h"

namespace {

constexpr UINT kFirstMessage = 0xC000;
constexpr UINT kLastMessage = 0xFFFF;

ce::NameNumbers g_messages("registered-messages", kLastMessage - kFirstMessage + 1);

}  // namespace

UINT RegisterWindowMessageW(LPCWSTR name) {
  if (name == nullptr || *name == u'\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DWORD error = 0;
  const auto number = g_messages.NumberOf(ce::FoldAscii(std::u16string_view(name)), &error);
  if (!number) {
    SetLastError(error);
    return 0;
  }
  return kFirstMessage + static_cast<UINT>(*number);
}
