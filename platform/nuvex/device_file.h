// Reading a file of the simulated device by its CE path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nuvex {

// The whole content of a regular file; nullopt when the path cannot be mapped
// or the file cannot be opened or read.
std::optional<std::string> ReadDeviceFile(std::u16string_view cePath);

}  // namespace nuvex
