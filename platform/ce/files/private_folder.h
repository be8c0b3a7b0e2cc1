// Everything the device root holds is its user's alone: folders 0700, files
// 0600. Others may not even see which programs run or what the phone keeps.
#pragma once

#include <filesystem>

namespace ce {

// Makes the folder 0700 when it is missing (its parent must exist); true
// when it exists afterwards, else errno says why.
bool MakePrivateFolder(const std::filesystem::path& folder);

// Makes an empty file 0600 when nothing is there; an existing file is not
// opened, since closing any descriptor of a file drops every POSIX lock the
// process holds on it (SQLite's locks of a connection included). True when
// the file exists afterwards, else errno says why.
bool MakePrivateFile(const std::filesystem::path& file);

// Whether the folder is this user's own, not a link, and closed to everyone
// else.
bool IsPrivateFolder(const std::filesystem::path& folder);

}  // namespace ce
