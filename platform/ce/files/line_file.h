// Files of lines that several processes of the device append to (the launch
// journal, the network log): each line lands whole, in the order written.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ce {

// Appends `line` and a line break in one write; false when that fails.
bool AppendLineToFile(const std::filesystem::path& file, std::string_view line);

// Every line, oldest first, without line ends; an absent file has none, an
// unreadable one answers nullopt.
std::optional<std::vector<std::string>> ReadFileLines(const std::filesystem::path& file);

}  // namespace ce
