// Files of lines that several processes of the device append to (the launch
// journal, the network log): each line lands whole, in the order written.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ce {

// Appends `line` and a line break in one write; false when that fails, or
// when the file is no regular file of this user (regular_file.h): `error`,
// when given, gets why (an errno).
bool AppendLineToFile(const std::filesystem::path& file, std::string_view line, int* error = nullptr);

// Every line, oldest first, without line ends; an absent file has none, an
// unreadable one, or one that is no regular file of this user, answers
// nullopt.
std::optional<std::vector<std::string>> ReadFileLines(const std::filesystem::path& file);

}  // namespace ce
