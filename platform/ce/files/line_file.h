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

// Appends as AppendLineToFile does, and keeps the file at most `limit` bytes
// long: a line that would take it past that first drops the oldest lines,
// keeping those that lie whole within the newest `limit / 2` bytes. The
// shorter file is written beside and renamed into place while the append
// holds an exclusive lock (flock) on the file, which every append takes: no
// line appended meanwhile is lost, and a reader, or a writer killed at any
// point, finds the file whole, the old one or the new. An append that waits
// longer than two seconds for the lock (its holder was stopped) fails with
// EWOULDBLOCK.
bool AppendLineKeepingNewest(const std::filesystem::path& file, std::string_view line, size_t limit,
                             int* error = nullptr);

// Every line, oldest first, without line ends; an absent file has none, an
// unreadable one, or one that is no regular file of this user, answers
// nullopt.
std::optional<std::vector<std::string>> ReadFileLines(const std::filesystem::path& file);

}  // namespace ce
