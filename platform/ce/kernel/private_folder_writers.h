// Which writers of a folder private to this process's user (run/ and what it
// holds) have ended, as a reader of that folder tells before it removes what
// they left. Only a process of this user can have written there, so one that
// /proc shows as another user's, or keeps from this user (EACCES or EPERM, as
// a /proc mounted with hidepid=1 does for other users' processes), has ended
// as far as the folder goes, though another user's process holds its pid now.
// A process that made itself undumpable shows as root's; none of the
// device's programs does.
#pragma once

#include <sys/types.h>

#include <optional>
#include <unordered_map>

#include "platform/ce/kernel/process_start.h"

namespace ce {

class PrivateFolderWriters {
 public:
  // The writer with that id, looked at once however many files it has. A
  // reader that cannot read its own /proc entry (no /proc at all, or none
  // it may read) learns nothing of any other: each is kUnknown, with why.
  const ProcessStart& Of(pid_t pid);

 private:
  // This process as /proc shows it, once a writer is first looked at.
  std::optional<ProcessStart> own_;
  std::unordered_map<pid_t, ProcessStart> seen_;
};

}  // namespace ce
