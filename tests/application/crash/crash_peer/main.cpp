// A program that crashes on purpose, through the same guarded entry as
// velora, so that tests can watch the filter end a real process.
//   test-crash-peer <device root> <runtime|bad_alloc|no_thread|int|thread|segv|fpe|none> [--application]
//                   [--crash-dumps]
// (no_thread throws what std::thread throws when no thread can be started.)
// --application brings the application up with its log on the debug output;
// --crash-dumps arms the dumps as the permanent setting would. The program's
// globals are set up first and released after a normal return, as velora
// does ("none" returns 2 without crashing).
#include <signal.h>

#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "application/app/application.h"
#include "application/crash/crash_filter.h"
#include "application/program/program_globals.h"
#include "application/shell/shell_state.h"
#include "platform/ce/files/device_root.h"

namespace {

int Crash(const std::string& kind) {
  if (kind == "runtime") throw std::runtime_error("boom");
  if (kind == "bad_alloc") throw std::bad_alloc();
  if (kind == "no_thread") throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  if (kind == "int") throw 7;
  if (kind == "thread") std::thread([] { throw std::runtime_error("boom"); }).join();
  if (kind == "segv") raise(SIGSEGV);
  if (kind == "fpe") raise(SIGFPE);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  ce::SetDeviceRoot(argv[1]);
  const std::string kind = argv[2];
  Velora::Program::InitialiseGlobals(Velora::Program::ProgramGlobals());
  const int status = Velora::RunGuarded([&] {
    for (int at = 3; at < argc; ++at) {
      const std::string option = argv[at];
      if (option == "--application") Velora::Application::Instance()->EnableTracing(true);
      if (option == "--crash-dumps") Velora::GetShellState().m_crashDumpsArmed = 1;
    }
    return Crash(kind);
  });
  Velora::Program::ReleaseGlobals();
  return status;
}
