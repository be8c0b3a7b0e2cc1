// Who wrote the files of a folder private to this process's user (run/ and
// what it holds), and whether that writer has ended, as a reader of that
// folder tells before it removes what the writer left or uses what it
// published. A writer is named by its pid and start (process_start.h), as
// its own pid namespace counts them, and by that namespace
// (pid_namespace.h): PID-START-NAMESPACE begins the names of its files.
//
// A reader of the writer's namespace judges it by its pid. /proc showing
// another start there is a later process: the writer has ended. Where /proc
// shows no start (no entry, or one kept from this user, as hidepid does for
// another group's or an undumpable process's), the kernel's signal check
// decides: no process (ESRCH), or another user's (EPERM: only this user's
// processes write here), holds the pid now, and the writer has ended. The
// owner of a /proc entry proves nothing: an undumpable process (an
// execute-only program file, a file capability) shows as root's. A process
// of this user whose start cannot be read is not known to have ended.
//
// A writer of another namespace, or of an unknown one (0), is never judged by
// its pid, which means another process here or none. It, and a pid of this
// user whose start cannot be read, is asked about through its listening
// socket, where the reader gives one (a program with windows listens while it
// runs): a socket file that refuses connections is one whose writer ended, as
// one killed leaves it. Anything else keeps the writer.
#pragma once

#include <sys/types.h>

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ce {

struct FolderWriter {
  pid_t pid = 0;
  uint64_t start = 0;
  uint64_t pidNamespace = 0;

  auto operator<=>(const FolderWriter&) const = default;
};

// "PID-START-NAMESPACE".
std::string NameOf(const FolderWriter& writer);
// The writer that the whole of `text` names; nullopt for any other text.
std::optional<FolderWriter> WriterNamed(std::string_view text);
// This process as a writer; nullopt, with `error` (process_start.h), while
// its start cannot be read.
std::optional<FolderWriter> OwnWriter(int* error = nullptr);
// Whether the writer's pid names it in this process's pid namespace: both
// namespaces known, and the same.
bool InThisPidNamespace(const FolderWriter& writer);

struct WriterFate {
  enum class State : uint8_t {
    kLives,    // it runs, or is not known to have ended: its files are kept
    kEnded,    // its files may go
    kUnknown,  // it could not be looked at now (EMFILE, ENOMEM ...): `error` says why
  };
  State state = State::kLives;
  int error = 0;

  bool ended() const { return state == State::kEnded; }
  bool unknown() const { return state == State::kUnknown; }
};

// What a writer's listening socket tells of it: kEnded when the kernel
// refuses a connection there, kUnknown when the reader has no descriptor to
// ask with, kLives otherwise (it listens, or has no socket).
using ListenerProbe = WriterFate (*)(const FolderWriter& writer);

class PrivateFolderWriters {
 public:
  // `listener`: how a writer's socket is asked, for a folder whose writers
  // listen; null for one whose writers cannot be asked.
  explicit PrivateFolderWriters(ListenerProbe listener = nullptr) : listener_(listener) {}

  // The writer, looked at once however many files it has.
  const WriterFate& Of(const FolderWriter& writer);

 private:
  WriterFate Judge(const FolderWriter& writer) const;
  WriterFate AskListener(const FolderWriter& writer) const;

  ListenerProbe listener_;
  std::map<FolderWriter, WriterFate> seen_;
};

// Makes the signal check answer `ask`'s errno (0: the pid may be signalled;
// null: the kernel's again), for tests.
void AskSignalsThroughForTest(int (*ask)(pid_t));

}  // namespace ce
