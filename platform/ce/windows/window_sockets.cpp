/*
 * Builds socket paths in the run directory's windows folder. It probes a writer's listener with a
 * nonblocking connect that is closed at once, and maps the kernel's answer to a WriterFate.
 */
#include "platform/ce/windows/window_sockets.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/ce/errno_errors.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/windows/internal/socket_address.h"

namespace ce {

std::filesystem::path WindowsFolder() { return RunDirectory() / "windows"; }

std::filesystem::path WindowSocketPath(const FolderWriter& writer) {
  return WindowsFolder() / (NameOf(writer) + std::string(kWindowSocketSuffix));
}

WriterFate ProbeWindowListener(const FolderWriter& writer) {
  detail::SocketAddress address;
  // A path that cannot be named as a socket address gives the default fate, as for a writer with
  // no socket to tell by.
  if (address.Name(WindowSocketPath(writer)) != ERROR_SUCCESS) return WriterFate{};
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    const int error = errno;
    // Only a lack of resources makes the fate unknown; any other socket failure gives the default
    // fate.
    return OutOfResources(error) ? WriterFate{WriterFate::State::kUnknown, error} : WriterFate{};
  }
  // A local connect is answered at once: queued in the listen backlog (a
  // stopped listener's too), EAGAIN with the backlog full, or refused.
  const int connected = connect(fd, address.get(), address.size());
  // errno is saved before close, which could overwrite it.
  const int error = errno;
  close(fd);
  if (connected != 0 && error == ECONNREFUSED) return WriterFate{WriterFate::State::kEnded, 0};
  if (connected != 0 && OutOfResources(error)) return WriterFate{WriterFate::State::kUnknown, error};
  return WriterFate{};
}

}  // namespace ce
