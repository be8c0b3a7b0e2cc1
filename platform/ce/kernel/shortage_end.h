// How a program of the device without the shell's crash filter ends when a
// thread or memory it cannot do without cannot be had, on whatever thread:
// one line that names what ran out and a status a script can test, rather
// than std::terminate's abort. Any other exception that nothing catches
// still aborts.
#pragma once

#include <exception>
#include <string>

namespace ce {

// "WORDS (error N)" for a failure that is a shortage (thread_room.h);
// empty for any other.
std::string ShortageText(const std::exception_ptr& failure);

// From now on an uncaught shortage on any thread writes "PROGRAM: TEXT" on
// standard error and ends the process with `status`.
void EndOnShortage(const char* program, int status);

}  // namespace ce
