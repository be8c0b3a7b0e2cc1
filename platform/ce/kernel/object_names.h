// Named kernel objects shared by the processes of one device root live as
// files under run/: their names become host file names here.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ce {

// Every UTF-16 unit other than an ASCII letter, digit, "-" or "_" becomes
// "%XXXX", so that distinct names never share a file and none starts with ".".
std::string EscapedObjectName(std::u16string_view name);

// run/<folder>, made private (0700) when missing; nullopt when run/ or the
// folder cannot be made, with errno saying why.
std::optional<std::filesystem::path> PrivateRunFolder(std::string_view folder);

}  // namespace ce
