/*
 * Builds the launcher's program list from the Start Menu's shortcuts, then sorts the items by name
 * and numbers them by position.
 */
#include "services/launcher/folder_builders.h"

#include <algorithm>
#include <string>

#include "platform/ce/files/special_folders.h"
#include "services/launcher/start_menu.h"

namespace Zeq::Services::Launcher {

bool ProgramFolderBuilder::Read(std::vector<std::shared_ptr<ProgramFolderItem>>& items) const {
  items.clear();
  std::u16string startMenu;
  // FALSE asks for the folder without creating it. When it cannot be found, the list stays empty.
  if (SHGetSpecialFolderPath(nullptr, startMenu, CSIDL_STARTMENU, FALSE)) CollectShortcuts(startMenu, items);
  // stable_sort keeps items with equal names in the order CollectShortcuts gave them.
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
    return a->GetName().view() < b->GetName().view();
  });
  // Done after sorting, so each index equals the item's final position.
  for (size_t i = 0; i < items.size(); ++i) items[i]->SetIndex(static_cast<int32_t>(i));
  return true;
}

}  // namespace Zeq::Services::Launcher
