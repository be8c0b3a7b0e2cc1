/*
 * Walks Start Menu folders with the platform's find-file calls. ForEachEntry enumerates one folder
 * and hands each entry with its full path to a visitor that can stop the walk. CollectShortcuts
 * recurses to gather shortcut items, and FindLink recurses until a path with the wanted file name
 * exists. Both skip the debug tools folder through IsWalkedFolder.
 */
#include "services/launcher/start_menu.h"

#include <functional>

#include "platform/ce/debug_output.h"
#include "platform/ce/files/find_file.h"
#include "platform/ce/text.h"

namespace Zeq::Services::Launcher {
namespace {

constexpr size_t kExtensionLength = 4;  // ".lnk"

// Each entry of the folder with its full path, in the platform's order.
void ForEachEntry(const std::u16string& folder,
                  const std::function<bool(const WIN32_FIND_DATA&, const std::u16string&)>& visit) {
  WIN32_FIND_DATA found;
  const HANDLE search = FindFirstFile((folder + u"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    // A false from the visitor ends the loop early; the search handle is closed either way.
    if (!visit(found, folder + u"\\" + found.cFileName)) break;
  } while (FindNextFile(search, &found));
  FindClose(search);
}

bool IsWalkedFolder(const WIN32_FIND_DATA& entry, const std::u16string& path) {
  return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && path != kDebugToolsFolder;
}

Velora::string DisplayNameOf(const std::u16string& fileName) {
  // Drops the last four characters: "Notes.lnk" becomes "Notes", while the four-character "a.lk"
  // stays whole.
  const size_t kept = fileName.size() > kExtensionLength ? fileName.size() - kExtensionLength : fileName.size();
  return Velora::string(fileName.data(), static_cast<int32_t>(kept));
}

}  // namespace

void CollectShortcuts(const std::u16string& folder, std::vector<std::shared_ptr<ProgramFolderItem>>& items) {
  ForEachEntry(folder, [&items](const WIN32_FIND_DATA& entry, const std::u16string& path) {
    if (IsWalkedFolder(entry, path)) {
      CollectShortcuts(path, items);
    } else if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN)) == 0 &&
               !ce::EqualsIgnoringAsciiCase(entry.cFileName, u"icon.lnk")) {
      items.push_back(
          std::make_shared<ProgramFolderItem>(DisplayNameOf(entry.cFileName), Velora::string(path.c_str())));
    }
    return true;
  });
}

std::optional<std::u16string> FindLink(const std::u16string& folder, std::u16string_view fileName) {
  const std::u16string candidate = folder + u"\\" + std::u16string(fileName);
  // Any existing entry of that name matches, file or folder.
  if (GetFileAttributesW(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) {
    NKDbgPrintfW(u"[ProgramLauncher Read] Search Link Success, Link = %s\r\n", candidate.c_str());
    return candidate;
  }
  std::optional<std::u16string> found;
  ForEachEntry(folder, [&](const WIN32_FIND_DATA& entry, const std::u16string& path) {
    if (IsWalkedFolder(entry, path)) found = FindLink(path, fileName);
    // Returning false once a sub-folder has found the link stops the walk, so the first match in
    // the platform's order wins.
    return !found;
  });
  return found;
}

}  // namespace Zeq::Services::Launcher
