// The shell's program on Linux (velora-shell, which velora becomes once it
// has blocked the closing signals): picks the device root, or ends at once on
// one that cannot serve (missing, or too long for its databases), turns the arguments
// back into the one command-line text the phone hands a program, ends on
// SIGINT and SIGTERM as a close from a companion program would (or at once
// when the shell does not answer it; a later start, which only hands its
// command line over, as any command does), sets up the program's globals and
// runs the shell's entry under the crash filter.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "application/crash/crash_filter.h"
#include "application/pages/movie_script_state.h"
#include "application/program/close_on_signals.h"
#include "application/program/program_globals.h"
#include "application/program/service_modules.h"
#include "application/program/unusable_device_root.h"
#include "application/shell/startup.h"
#include "foundation/base/failure_text.h"
#include "operators/favourites/favourites_companion.h"
#include "operators/ticker/ticker_program.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/kernel/uncaught_end.h"
#include "platform/ce/text.h"
#include "services/media/audio_manager_companion.h"

namespace {

// Quoted so that the command-line splitter gives back the same words.
std::string QuoteWord(const std::string& word) {
  if (!word.empty() && word.find_first_of(" \t\"") == std::string::npos) return word;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') quoted.append(backslashes * 2 + 1, '\\');
    else quoted.append(backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

}  // namespace

int main(int argc, char** argv) {
  // Until the crash filter takes over: an error that nothing catches while
  // the start picks its root and sets up its globals ends it as the filter
  // would, with an uncaught exception's status, saying why in one line.
  ce::EndOnUncaught("velora", static_cast<int>(Velora::kCppExceptionCode), Velora::FailureLine);
  const char* deviceOption = nullptr;
  std::string commandLine;
  for (int at = 1; at < argc; ++at) {
    const std::string word = argv[at];
    if (word == "--device" && at + 1 < argc) {
      deviceOption = argv[++at];
      continue;
    }
    if (!commandLine.empty()) commandLine += ' ';
    commandLine += QuoteWord(word);
  }
  // Before anything of the start can make a file there: a root that is not
  // there would be made a stray one, and on one too long the databases fail.
  const std::filesystem::path root = ce::ResolveDeviceRoot(deviceOption);
  if (const std::string trouble = ce::DeviceRootTrouble(root, ce::DeviceRootUse::kExisting); !trouble.empty()) {
    std::fprintf(stderr, "velora: %s\n", trouble.c_str());
    return Velora::Program::kUnusableDeviceRootStatus;
  }
  ce::SetDeviceRoot(root);

  // Blocked before any thread starts, so that only the waiting thread takes
  // them; started as velora, they are blocked already and one that came
  // while the libraries were loaded is pending.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  Velora::Services::Melvane::RegisterAudioManagerCompanion();
  Velora::Operator::RVN::MyKindred::RegisterFavouritesCompanion();
  Zeq::Services::RSSReader::RegisterTickerCompanions();
  Velora::Program::InitialiseGlobals(Velora::Program::ProgramGlobals());
  Velora::SetServiceModules(Velora::Program::ServiceModules());
  Velora::OnStartKnown([&signals](bool shell) {
    if (!shell) {
      // A later start has no window to close and only hands its command
      // line over: the signals end it as they end any command, and it needs
      // no thread for them, which a start short of threads could not have.
      pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
      return;
    }
    // Started under the filter, so that a shell that cannot have this thread
    // (the user's limit on processes reached) ends saying so rather than
    // aborting; a signal sent meanwhile stays pending until it waits.
    std::thread(Velora::Program::CloseOnSignals, signals).detach();
  });
  // The crash filter ends the process inside, and no exit handler runs.
  const int status = Velora::RunGuarded([&commandLine] {
    const std::u16string text = ce::Utf8ToUtf16(commandLine);
    return Velora::WinMain(nullptr, nullptr, text.c_str(), 1);
  });
  Velora::Program::ReleaseGlobals();
  return status;
}
