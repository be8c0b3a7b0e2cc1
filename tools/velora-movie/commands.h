// velora-movie: builds the engine's movie files. Exit status: 0 success, 1 a
// movie folder that cannot be packed, an output inside that folder or one that
// cannot be written (with a one-line message; a previous output file stays as
// it was), 2 bad usage.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace velora::movie {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

extern const char kUsage[];

// The words after the program name.
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace velora::movie
