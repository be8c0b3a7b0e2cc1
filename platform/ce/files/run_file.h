// Files a running program publishes under run/ for the device's other
// processes (the soft-key labels, the shell's scene): the writer's name,
// PID-START-NAMESPACE (private_folder_writers.h), on the first line and then
// the body, replaced whole so that a reader never sees half of an update. A
// reader ignores a file whose writer has ended, judged as window records'
// writers are: by its pid in the reader's own pid namespace, and otherwise by
// its window socket, so that a program of another pid namespace is found
// while it runs and never shown once killed. It also ignores a file that is
// not a regular file of this user (run/ may be reached by others' programs),
// naming the latter once on the debug channel, and one whose first line names
// no writer, as an earlier version's bare pid does.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ce {

// Makes run/ when it is missing. False, too, while this process's start
// cannot be read: the file could not name its writer.
bool PublishRunFile(std::string_view name, std::string_view body);

// Removes the file when this process published it last; true when it is gone
// or another process's.
bool WithdrawRunFile(std::string_view name);

// The body, while its writer runs; nullopt when there is none, its writer has
// ended or could not be looked at now, or the file is not one of ours.
std::optional<std::string> ReadRunFile(std::string_view name);

}  // namespace ce
