/*
 * Opens a device file for the shell. The name must be non-empty and must name an existing file
 * that is not a folder. A name ending in ".lnk" has the shortcut's target and arguments put in its
 * place, and the rest of the caller's record goes to ShellExecuteEx unchanged.
 */
#include "platform/shell/shell_open.h"

#include <optional>
#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/files/file_attributes.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "platform/shell/shortcut.h"

namespace shell {
namespace {

BOOL Failed(const std::u16string& file) {
  ce::AppendJournalLine(u"open failed " + file);
  SetLastError(ERROR_FILE_NOT_FOUND);
  return FALSE;
}

}  // namespace

BOOL OpenFileFollowingShortcut(const SHELLEXECUTEINFO& info) {
  if (info.lpFile == nullptr || info.lpFile[0] == u'\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::u16string file(info.lpFile, ce::TextLength(info.lpFile));
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Failed(file);
  SHELLEXECUTEINFO opened = info;
  // The optional outlives the execute call because opened.lpFile and opened.lpParameters point
  // into its strings.
  std::optional<Shortcut> shortcut;
  if (IsShortcutPath(file)) {
    shortcut = ReadShortcut(file);
    if (!shortcut) return Failed(file);
    opened.lpFile = shortcut->target.c_str();
    opened.lpParameters = shortcut->arguments.c_str();
  }
  return ShellExecuteEx(&opened);
}

}  // namespace shell
