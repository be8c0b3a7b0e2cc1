/*
 * Implements icon loading and launching for path-based and Start Menu items through the shell
 * helpers, and keeps the scripts' active index in one file-level variable that starts at -1.
 */
#include "services/launcher/program_items.h"

#include <memory>

#include "services/launcher/shell_access.h"

namespace Zeq::Services::Launcher {
namespace {

int32_t g_activeIndex = -1;  // UI thread only, as every item operation

}  // namespace

bool PathItem::LoadIcon() {
  if (m_iconPath.length() == 0 && m_path.length() == 0) return false;
  if (m_iconPath.length() == 0) {
    return TakeShellIcon(m_path);
  }
  // The image is set as the icon before it loads; a failed LoadFile clears the icon instead of
  // leaving the unloaded image in place.
  auto image = std::make_shared<nuvex::Image>();
  SetIcon(image);
  if (!image->LoadFile(m_iconPath.view())) {
    ClearIcon();
    return false;
  }
  return true;
}

bool PathItem::Launch() { return OpenWithShell(m_path); }

int32_t ProgramItem::GetActiveIndex() { return g_activeIndex; }

void ProgramItem::SetActiveIndex(int32_t index) { g_activeIndex = index; }

ProgramFolderItem::ProgramFolderItem(const Velora::string& name, const Velora::string& path) : m_path(path) {
  SetName(name);
}

bool ProgramFolderItem::LoadIcon() {
  if (m_path.length() == 0) return false;
  return TakeShellIcon(m_path);
}

bool ProgramFolderItem::Launch() { return OpenWithShell(m_path); }

}  // namespace Zeq::Services::Launcher
