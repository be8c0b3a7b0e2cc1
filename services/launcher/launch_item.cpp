/*
 * The copying, lazy icon and shell-icon fetch of a launcher entry; the subclass's LoadIcon makes
 * the icon.
 */
#include "services/launcher/launch_item.h"

#include "services/launcher/shell_access.h"

namespace Zeq::Services::Launcher {

LaunchItem& LaunchItem::operator=(const LaunchItem& other) {
  if (this != &other) {
    // The icon is dropped, not copied, so the target makes its own later.
    m_icon.reset();
    m_name = other.m_name;
    m_index = other.m_index;
  }
  return *this;
}

std::shared_ptr<nuvex::Image> LaunchItem::GetIcon() {
  // LoadIcon's answer is not used: the share returned is whatever it left in m_icon, possibly
  // null.
  if (!m_icon) LoadIcon();
  return m_icon;
}

bool LaunchItem::TakeShellIcon(const Velora::string& path) {
  auto icon = ShellIconOf(path);
  if (icon) m_icon = std::move(*icon);
  return true;
}

}  // namespace Zeq::Services::Launcher
