// Files a running program publishes under run/ for the device's other
// processes (the soft-key labels, the shell's scene): "PID\n" and then the
// body, replaced whole so that a reader never sees half of an update. A
// reader ignores a file whose writer has ended, and one that is not a
// regular file of this user (run/ may be reached by others' programs),
// naming the latter once on the debug channel.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ce {

// Makes run/ when it is missing.
bool PublishRunFile(std::string_view name, std::string_view body);

// Removes the file when this process published it last; true when it is gone
// or another process's.
bool WithdrawRunFile(std::string_view name);

// The body, while its writer runs; nullopt when there is none, its writer has
// ended or the file is not one of ours.
std::optional<std::string> ReadRunFile(std::string_view name);

}  // namespace ce
