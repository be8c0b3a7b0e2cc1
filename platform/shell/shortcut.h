// Shortcut files (".lnk") of the phone: one line of text, `N#"TARGET" ARGS`,
// N being the number of characters after "#", optionally followed by
// `?PICTURE`, the CE path of the picture the shell shows for it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell {

struct Shortcut {
  std::u16string target;
  std::u16string arguments;  // empty: none
  std::u16string picture;    // empty: the target's own picture
};

// nullopt for text that is not a shortcut: no count or "#" in front, no
// target, or a quotation that is not closed. The count itself is not
// trusted (the phone's own files often miscount).
std::optional<Shortcut> ParseShortcut(std::u16string_view text);
std::u16string ShortcutText(const Shortcut& shortcut);

// Whether a CE path names a shortcut file (".lnk" without regard to case).
bool IsShortcutPath(std::u16string_view cePath);

// The shortcut in a file of the phone; nullopt when the file is missing,
// unreadable or not a shortcut.
std::optional<Shortcut> ReadShortcut(std::u16string_view cePath);
// Replaces the file whole: a reader finds the old shortcut or the new one.
// False when it cannot be written, with errno saying why (ENOENT for a path
// that leaves the device or a missing folder, ENOSPC, EROFS ...).
bool WriteShortcut(std::u16string_view cePath, const Shortcut& shortcut);

}  // namespace shell
