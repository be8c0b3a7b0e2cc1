// The one way an exception that nothing catches ends the program: a C++
// exception leaving the entry or any thread, or a fault signal. The filter
// writes a crash dump when dumps are armed, lets go of the engine's resource
// cache, tells the log what happened (a thrown object the log cannot take
// on the debug output, in one line with its reason) and ends the process
// at once, no exit handler run, with the exception's code as its status
// (Linux keeps the low 8 bits: 0x63 for a C++ exception, 0x05 for an access
// violation).
#pragma once

#include <cstdint>
#include <exception>
#include <functional>

namespace Velora {

constexpr uint32_t kCppExceptionCode = 0xE06D7363;
constexpr uint32_t kAccessViolationCode = 0xC0000005;
constexpr uint32_t kNoMemoryCode = 0xC0000017;
constexpr uint32_t kIllegalInstructionCode = 0xC000001D;
constexpr uint32_t kIntegerDivideByZeroCode = 0xC0000094;

struct ExceptionInfo {
  // The thrown object of a C++ exception; empty when there is none.
  std::exception_ptr thrown;
  // Where a fault happened (low 32 bits); 0 for a C++ exception.
  uint32_t address = 0;
};

// Installs the filter (the terminate handler and, on an alternate stack of
// the calling thread, the handlers of SIGSEGV, SIGBUS, SIGFPE and SIGILL) and
// runs `body`: what it answers, unless an exception leaves it.
int RunGuarded(const std::function<int()>& body);

[[noreturn]] void CrashFilter(uint32_t code, const ExceptionInfo& info) noexcept;

// What the filter tells the log: on "veloramain" at the error level, while
// the application exists and that level is enabled there. A thrown object
// whose line the log did not take is said on the debug output as "The shell
// ends: REASON".
void ReportCrash(uint32_t code, const ExceptionInfo& info) noexcept;

}  // namespace Velora
