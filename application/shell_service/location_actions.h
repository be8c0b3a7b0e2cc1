// What each shell location starts: a program with its command line, a
// message to a window of another program, or a screen of the platform. Every
// effect outside the shell lands in the launch journal.
#pragma once

#include <cstdint>
#include <string>

namespace Velora::Services {

// Runs the location's action with the caller's argument; numbers without an
// action do nothing.
void RunLocationAction(int32_t location, const std::u16string& argument);

}  // namespace Velora::Services
