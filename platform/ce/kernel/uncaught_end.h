// How a program of the device without the shell's crash filter ends when an
// exception that nothing catches leaves any of its threads: one line that
// names the reason and a status a script can test, rather than
// std::terminate's abort, which says nothing a user can act on.
#pragma once

#include <exception>
#include <string>

namespace ce {

// "WORDS (error N)" for a failure that is a shortage (thread_room.h);
// empty for any other.
std::string ShortageText(const std::exception_ptr& failure);

// What a thrown object says of itself: a standard exception's what(), or
// that it is none.
std::string ThrownWhat(const std::exception_ptr& failure);

// The reason a line gives for `failure`: ShortageText's for a shortage,
// ThrownWhat's for anything else.
std::string UncaughtText(const std::exception_ptr& failure);

using FailureText = std::string (*)(const std::exception_ptr& failure);

// From now on an exception that leaves any thread writes "PROGRAM: REASON"
// on standard error, the reason as `text` gives it, and ends the process
// with `status`.
void EndOnUncaught(const char* program, int status, FailureText text = UncaughtText);

}  // namespace ce
