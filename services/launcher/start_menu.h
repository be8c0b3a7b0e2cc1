// Walking the Start Menu folder tree: the shortcuts it shows and the search
// for a shortcut by its file name. The installer's debug tools are never
// part of it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/launcher/program_items.h"

namespace Zeq::Services::Launcher {

// Compared exactly: a folder whose path differs only in case is walked.
inline constexpr std::u16string_view kDebugToolsFolder = u"\\Windows\\Start Menu\\Programs\\Zeq Debug Tools";

// Every shortcut below the folder, depth first in the platform's order, as
// items named by the file name without its extension (a name of four
// characters or fewer is kept whole); hidden files and "icon.lnk" (in any
// case) are left out. Indexes are not set.
void CollectShortcuts(const std::u16string& folder, std::vector<std::shared_ptr<ProgramFolderItem>>& items);

// The first path FOLDER\...\FILENAME that exists: at each level the exact name
// is tried before the sub-folders, in the platform's order.
std::optional<std::u16string> FindLink(const std::u16string& folder, std::u16string_view fileName);

}  // namespace Zeq::Services::Launcher
