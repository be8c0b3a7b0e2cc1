#include "services/launcher/shell_access.h"

#include "platform/ce/system_metrics.h"
#include "platform/shell/file_icon.h"
#include "platform/shell/shell_open.h"
#include "services/launcher/icon_bitmap_file.h"
#include "services/launcher/image_from_icon.h"

namespace Zeq::Services::Launcher {
namespace {

constexpr int kShowNormal = 1;

}  // namespace

std::optional<std::shared_ptr<nuvex::Image>> ShellIconOf(const Velora::string& path) {
  SHFILEINFO info{};
  if (SHGetFileInfo(path.c_str(), 0, &info, sizeof info, SHGFI_ICON) == 0) return std::nullopt;
  auto image = Velora::Services::Launcher::CreateImageFromIcon(
      info.hIcon, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  DestroyIcon(info.hIcon);
  return image;
}

std::shared_ptr<const IconPixels> ShellIconPixels(const Velora::string& path) {
  // Drawn at once, so no icon handle is made: the picture is read where the
  // shell found it, its path mapped once, and a picture that is not there
  // fails the read.
  const auto picture = shell::PictureToRead(path.view());
  if (!picture) return nullptr;
  const auto drawn = Velora::Services::Launcher::DrawPicture(
      picture->hostPath, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  if (!drawn) return nullptr;
  std::shared_ptr<IconPixels> pixels = IconPixels::Map(drawn->Width(), drawn->Height());
  if (!pixels) return nullptr;
  // The picture's own transparency is the icon's mask, as for every icon.
  Velora::Services::Launcher::WriteIconRows(*drawn, *drawn, pixels->Bits());
  return pixels;
}

bool OpenWithShell(const Velora::string& path) {
  if (path.length() == 0) return false;
  SHELLEXECUTEINFO info{};
  info.cbSize = sizeof info;
  info.lpFile = path.c_str();
  info.nShow = kShowNormal;
  return shell::OpenFileFollowingShortcut(info) != FALSE;
}

}  // namespace Zeq::Services::Launcher
