#include "tools/velora-device/companion_ready.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "platform/ce/errno_errors.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/regular_file.h"
#include "platform/ce/windows/windows.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/window_options.h"

namespace velora::device {
namespace {

// The log, opened for appending; a link or other planted file there is not
// written through (regular_file.h). -1 when there is none to be had.
int OpenLog() { return ce::OpenRegularFile(ce::RunDirectory() / kCompanionLog, O_WRONLY | O_CREAT | O_APPEND, 0600); }

}  // namespace

bool AnnounceReady(const std::string& program) {
  if (const DWORD error = GetWindowRecordError(); error != ERROR_SUCCESS) {
    std::cerr << program << ": no other program can reach its windows" << ErrorReason(error) << std::endl;
    return false;
  }
  int output = OpenLog();
  if (output < 0) output = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (output < 0) {
    std::cerr << program << ": its output has nowhere to go once it is ready (error " << ce::ErrorFromErrno(errno)
              << ")" << std::endl;
    return false;
  }
  std::cout << kCompanionReady << std::flush;
  std::cerr << std::flush;
  dup2(output, STDOUT_FILENO);
  dup2(output, STDERR_FILENO);
  close(output);
  return true;
}

}  // namespace velora::device
