// The first line of a run file (platform/ce/files/run_file.h) that names a
// running process of this pid namespace as its writer, for tests that plant
// such files.
#pragma once

#include <sys/types.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/ce/kernel/pid_namespace.h"
#include "platform/ce/kernel/private_folder_writers.h"
#include "platform/ce/kernel/process_start.h"

namespace velora::testing {

inline std::string RunFileWriterLine(pid_t pid) {
  const ce::ProcessStart process = ce::ReadProcessStart(pid);
  EXPECT_TRUE(process.running()) << "pid " << pid;
  return ce::NameOf(ce::FolderWriter{pid, process.start, ce::OwnPidNamespace()}) + "\n";
}

}  // namespace velora::testing
