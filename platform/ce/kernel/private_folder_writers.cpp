#include "platform/ce/kernel/private_folder_writers.h"

#include <unistd.h>

#include <cerrno>

namespace ce {
namespace {

ProcessStart AsWriter(ProcessStart process) {
  const bool keptOut = !process.running() && !process.ended() && (process.error == EACCES || process.error == EPERM);
  if (keptOut || (process.running() && process.owner != geteuid())) {
    return ProcessStart{ProcessStart::State::kEnded, 0, process.error, process.owner};
  }
  return process;
}

}  // namespace

const ProcessStart& PrivateFolderWriters::Of(pid_t pid) {
  if (!own_) {
    const ProcessStart own = ReadProcessStart(getpid());
    // Without its own entry, /proc tells nothing: a missing entry is no
    // process's end then.
    own_ = own.running() ? own : ProcessStart{ProcessStart::State::kUnknown, 0, own.error != 0 ? own.error : ENOENT, 0};
  }
  const auto [known, unseen] = seen_.try_emplace(pid);
  if (unseen) known->second = own_->running() ? AsWriter(ReadProcessStart(pid)) : *own_;
  return known->second;
}

}  // namespace ce
