// How a program of the device without the shell's crash filter ends when an
// exception that nothing catches leaves any of its threads: one line that
// names the reason and a status a script can test, rather than
// std::terminate's abort, which says nothing a user can act on.
#pragma once

#include <exception>
#include <string>

namespace ce {

// What a thrown object says of itself: a standard exception's what(), or
// that it is none.
std::string ThrownWhat(const std::exception_ptr& failure);

// What is said of a program ended by std::terminate with no exception in
// flight, where no reason can be had.
inline constexpr char kUncaughtWithoutReason[] = "an error that nothing caught ended it";

using FailureText = std::string (*)(const std::exception_ptr& failure);

// From now on an exception that leaves any thread writes "PROGRAM: REASON"
// on standard error, the reason as `text` gives it, and ends the process
// with `status`; by default a shortage (thread_room.h) is named by its
// words and code, any other failure by ThrownWhat. std::terminate called
// with no exception (a joinable thread destroyed) ends it the same way,
// with a line that says no reason could be had.
void EndOnUncaught(const char* program, int status, FailureText text = nullptr);

}  // namespace ce
