// Picking a picture and the DRM rights to one.
#include <array>
#include <string>

#include "application/shell/shell_state.h"
#include "application/shell_service/shell.h"
#include "application/shell_service/shell_log.h"
#include "platform/ce/format.h"
#include "platform/ce/last_error.h"
#include "platform/drm/file_drm.h"
#include "platform/shell/picture_picker.h"

namespace Velora::Services {

Velora::string Shell::PickPicture(bool acceptProtected, const Velora::string& initialDirectory) {
  WriteTimedShellLine(u"Opening Picture Picker");
  // Zero-filled so the picker starts with no file name; its MAX_PATH units are the limit that
  // nMaxFile reports.
  std::array<char16_t, MAX_PATH> file{};
  OPENFILENAMEEX request{};
  request.lStructSize = kOpenFileNameExSize;
  request.hwndOwner = GetShellState().m_mainWindow.load();
  request.lpstrFile = file.data();
  request.nMaxFile = MAX_PATH;
  // An empty directory passes null, which leaves the start folder to the picker.
  request.lpstrInitialDir = initialDirectory.length() != 0 ? initialDirectory.c_str() : nullptr;
  request.ExFlags = OFN_EXFLAG_THUMBNAILVIEW | (acceptProtected ? OFN_EXFLAG_SHOWPROTECTED : OFN_EXFLAG_HIDEPROTECTED);
  // Both a cancel and an error land here; the last error code goes into the log and the result is
  // empty.
  if (!GetOpenFileNameEx(&request)) {
    WriteShellLine(u"[Velora][Shell] Failed to pick picture " + std::u16string(ce::Format(u"%u", GetLastError())) +
                   u"\n");
    return Velora::string();
  }
  const Velora::string path(file.data());
  // Rights are checked only when protected files were shown, and the user may be asked. Without
  // acceptProtected, the picker hid such files.
  if (acceptProtected && !HaveDRMRightsToFile(path, true)) {
    WriteShellLine(u"[Velora][Shell] Failed to obtain DRM rights to file\n");
    return Velora::string();
  }
  return path;
}

bool Shell::HaveDRMRightsToFile(const Velora::string& path, bool allowUserInterface) {
  BOOL isProtected = FALSE;
  // A file whose protection cannot be told is not trusted to be free.
  if (FAILED(FileDrmIsDRM(path.c_str(), &isProtected))) return false;
  // Unprotected files pass without a rights check. Protected ones need the display right, asked
  // for without any dialog when allowUserInterface is false.
  if (!isProtected) return true;
  const HWND owner = GetShellState().m_mainWindow.load();
  return SUCCEEDED(FileDrmVerifyRights(owner, path.c_str(), FDRRF_DISPLAY, allowUserInterface ? 0 : FDRVF_NOUI));
}

}  // namespace Velora::Services
