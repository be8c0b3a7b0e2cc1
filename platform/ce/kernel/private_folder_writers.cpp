/*
 * Decides whether the writer behind a file name in a private folder has ended, turning names into
 * pid, start and namespace triples and back. PrivateFolderWriters::Of keeps one verdict per writer
 * in seen_ and calls Judge only on the first sight of it. Judge tries /proc's start for writers of
 * this pid namespace, then the kernel's signal check, then the listener probe. Without a listener,
 * a writer that none of these settles is kept as living. The test hook replaces the signal check
 * for the whole process through an atomic pointer.
 */
#include "platform/ce/kernel/private_folder_writers.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/ce/errno_errors.h"
#include "platform/ce/files/decimal_name.h"
#include "platform/ce/kernel/pid_namespace.h"
#include "platform/ce/kernel/process_start.h"

namespace ce {
namespace {

// Atomic, so a test may swap the check while other threads judge writers; null means kill itself
// answers.
std::atomic<int (*)(pid_t)> g_askForTest{nullptr};

// kill(pid, 0)'s errno: whether a process holds the pid and this user may
// signal it, which follows the uid alone, not dumpability or groups.
int AskSignal(pid_t pid) {
  if (const auto ask = g_askForTest.load()) return ask(pid);
  return kill(pid, 0) == 0 ? 0 : errno;
}

// Only a kUnknown verdict carries an errno; the others keep 0.
WriterFate Lives() { return WriterFate{WriterFate::State::kLives, 0}; }
WriterFate Ended() { return WriterFate{WriterFate::State::kEnded, 0}; }
WriterFate Unknown(int error) { return WriterFate{WriterFate::State::kUnknown, error}; }

}  // namespace

std::string NameOf(const FolderWriter& writer) {
  // Example: pid 42, start 1000, namespace 7 give "42-1000-7", which WriterNamed reads back as the
  // same writer.
  return std::to_string(writer.pid) + "-" + std::to_string(writer.start) + "-" + std::to_string(writer.pidNamespace);
}

std::optional<FolderWriter> WriterNamed(std::string_view text) {
  const size_t first = text.find('-');
  // Both dashes must be found: "42-1000" has no second one and is refused.
  const size_t second = first == std::string_view::npos ? first : text.find('-', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto pid = DecimalOf<pid_t>(text.substr(0, first));
  const auto start = DecimalOf<uint64_t>(text.substr(first + 1, second - first - 1));
  const auto pidNamespace = DecimalOf<uint64_t>(text.substr(second + 1));
  // A pid of 0 or below is refused, since kill would take it for a process group rather than one
  // process.
  if (!pid || *pid <= 0 || !start || !pidNamespace) return std::nullopt;
  return FolderWriter{*pid, *start, *pidNamespace};
}

std::optional<FolderWriter> OwnWriter(int* error) {
  const std::optional<uint64_t> start = OwnProcessStart(error);
  if (!start) return std::nullopt;
  return FolderWriter{getpid(), *start, OwnPidNamespace()};
}

bool InThisPidNamespace(const FolderWriter& writer) {
  const uint64_t own = OwnPidNamespace();
  // An unknown own namespace (0) matches nothing, so a writer named with namespace 0 is never
  // compared by pid.
  return own != 0 && writer.pidNamespace == own;
}

const WriterFate& PrivateFolderWriters::Of(const FolderWriter& writer) {
  // A default entry is inserted only on first sight, and std::map keeps its nodes in place, so the
  // returned reference stays valid and later files of the same writer reuse the verdict, kUnknown
  // included.
  const auto [known, unseen] = seen_.try_emplace(writer);
  if (unseen) known->second = Judge(writer);
  return known->second;
}

WriterFate PrivateFolderWriters::Judge(const FolderWriter& writer) const {
  if (!InThisPidNamespace(writer)) return AskListener(writer);
  const ProcessStart process = ReadProcessStart(writer.pid);
  if (process.running()) return process.start == writer.start ? Lives() : Ended();
  // A zombie's entry: it has ended.
  if (process.ended() && process.error == 0) return Ended();
  // A read that failed for want of resources yields kUnknown with that errno, so the caller can
  // look again later instead of trusting a guess.
  if (!process.ended() && OutOfResources(process.error)) return Unknown(process.error);
  const int signal = AskSignal(writer.pid);
  // Any other answer, 0 included (a process this user may signal holds the pid, but its start
  // could not be read), goes to the listener.
  if (signal == ESRCH || signal == EPERM) return Ended();
  return AskListener(writer);
}

WriterFate PrivateFolderWriters::AskListener(const FolderWriter& writer) const {
  return listener_ != nullptr ? listener_(writer) : Lives();
}

void AskSignalsThroughForTest(int (*ask)(pid_t)) { g_askForTest.store(ask); }

}  // namespace ce
