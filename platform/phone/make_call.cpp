/*
 * Turns a call request into a single journal line, "call NUMBER" plus " (NAME)" when a called
 * party is given; cbSize, flags, app name and comment are never read.
 */
#include "platform/phone/make_call.h"

#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/files/journal.h"

LONG PhoneMakeCall(const PHONEMAKECALLINFO* info) {
  if (info == nullptr || info->pszDestAddress == nullptr || info->pszDestAddress[0] == u'\0') {
    return ERROR_INVALID_PARAMETER;
  }
  std::u16string line = std::u16string(u"call ") + info->pszDestAddress;
  if (info->pszCalledParty != nullptr && info->pszCalledParty[0] != u'\0') {
    line += std::u16string(u" (") + info->pszCalledParty + u")";
  }
  return ce::AppendJournalLine(line) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}
