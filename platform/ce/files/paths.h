// The one path mapper: every file access of the system turns a CE path into a
// host path here, so that case-insensitive lookup and the confinement to the
// device's file system hold everywhere.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace ce {

// The host path of a CE path ("\Windows\x.lnk" -> <device root>/fs/Windows/x.lnk).
// "\" and "/" both separate; every path starts at the file system's root.
// Existing entries are found regardless of ASCII case; missing parts are kept
// as given so that they can be created. nullopt when the path would leave the
// device's file system ("..", symbolic links) or a name has no host form.
std::optional<std::filesystem::path> MapPath(std::u16string_view cePath);

}  // namespace ce
