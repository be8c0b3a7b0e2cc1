/*
 * Answers the phone path of the Start Menu or its Programs folder, but only while that path is a
 * directory that exists; any other folder number, or a missing folder, fails with
 * ERROR_FILE_NOT_FOUND.
 */
#include "platform/ce/files/special_folders.h"

#include "platform/ce/errors.h"
#include "platform/ce/files/file_attributes.h"
#include "platform/ce/last_error.h"

BOOL SHGetSpecialFolderPath(HWND, std::u16string& path, int folder, BOOL) {
  // Only the Start Menu and its Programs folder have numbers on this phone.
  const char16_t* known = nullptr;
  if (folder == CSIDL_STARTMENU) known = u"\\Windows\\Start Menu";
  if (folder == CSIDL_PROGRAMS) known = u"\\Windows\\Start Menu\\Programs";
  // A path that exists but is a file counts as missing too.
  const DWORD attributes = known != nullptr ? GetFileAttributesW(known) : INVALID_FILE_ATTRIBUTES;
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  path = known;
  return TRUE;
}
