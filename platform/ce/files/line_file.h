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
// when given, gets why (an errno). A NUL byte in the line is written as a
// space: it marks a trim cut short (below).
bool AppendLineToFile(const std::filesystem::path& file, std::string_view line, int* error = nullptr);

// Appends as AppendLineToFile does, and keeps the file at most `limit` bytes
// long: a line that would take it past that first drops the oldest lines,
// keeping those that lie whole within the newest `limit / 2` bytes (and
// within the newest half of the file). The trim moves them to the front of
// the file and cuts it after them, so that it needs no room on the disk:
// only a line that finds no room for itself is lost, and a line cut short
// by a full disk is taken away again. Every append holds an exclusive lock
// (flock) on the file, and every reader a shared one, so that no line
// appended meanwhile is lost and a reader never sees a trim half done. A
// writer killed in the middle of a trim leaves a NUL byte before the lines
// it keeps: readers take only what follows it, and the next trim does
// away with it. An append that waits longer than two seconds for the lock
// fails with EWOULDBLOCK: a program stopped while it appends, or while it
// reads the file (its shared lock keeps appends out), holds it that long.
bool AppendLineKeepingNewest(const std::filesystem::path& file, std::string_view line, size_t limit,
                             int* error = nullptr);

// Every line, oldest first, without line ends, after the last NUL byte
// where there is one; an absent file has none, an unreadable one, one that
// is no regular file of this user or one locked for longer than two seconds
// answers nullopt, with the errno on `error` (EWOULDBLOCK for the lock).
std::optional<std::vector<std::string>> ReadFileLines(const std::filesystem::path& file, int* error = nullptr);

// Why an append (`exclusive`) or a read of `file` gave up on its lock
// (EWOULDBLOCK above), in words for a line: that another program has held
// it locked for over two seconds, and, where /proc shows it
// (StoppedFlockHolder), which stopped process holds it.
std::string HeldLockReason(const std::filesystem::path& file, bool exclusive);

}  // namespace ce
