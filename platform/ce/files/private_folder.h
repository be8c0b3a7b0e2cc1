// Everything the device root holds is its user's alone: folders 0700, files
// 0600. Others may not even see which programs run or what the phone keeps.
#pragma once

#include <filesystem>

namespace ce {

// Makes the folder 0700 when it is missing (its parent must exist); true
// when it exists afterwards.
bool MakePrivateFolder(const std::filesystem::path& folder);

// Whether the folder is this user's own, not a link, and closed to everyone
// else.
bool IsPrivateFolder(const std::filesystem::path& folder);

}  // namespace ce
