// What must reach another process's window thread: sends, posts, showing and
// activating. Each process with a top-level window listens on
// run/windows/PID-START-NAMESPACE.sock, named as its record is
// (window_records.h), so that a reader that finds a record reaches the
// process that wrote it and never a later one with its pid, whichever pid
// namespace either runs in: the sockets are shared through the device root.
// Finding a window asks no process (window_list.h).
// Every call to another process has a time limit (link_exchange.h), but for
// the answer to a send without a time-out, which waits as long as the peer
// lives.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ce/windows/window_sockets.h"
#include "platform/ce/windows/windows.h"

namespace ce::detail {

// Connections a listener serves at once, each on a thread of its own so that
// one slow window procedure holds up no other sender. Past it, connections
// wait in the listen backlog until one ends: a flood of them costs the
// process this many threads and their buffers at most.
constexpr int kMaxServedConnections = 32;
// Threads still serving senders that hung up (gave up waiting) while a
// window procedure keeps their requests: they hold no place, so that a
// window that never answers cannot lock other senders out, but have a bound
// of their own, past which the listener takes no connection either.
constexpr int kMaxDepartedServings = 4 * kMaxServedConnections;

struct RemoteWindow {
  std::filesystem::path socket;
  uint64_t handle = 0;

  bool operator==(const RemoteWindow&) const = default;
};

// Starts listening (again, after the device root changed): ERROR_SUCCESS
// once this process listens, else why not. Nothing is published when run/ is
// missing or open to other users (ERROR_ACCESS_DENIED): the windows then stay
// private. A process that cannot yet read its own start does not listen
// (ERROR_TOO_MANY_OPEN_FILES without a descriptor to read it, ERROR_FILE_NOT_FOUND
// without a /proc ...); the next call tries again. A socket that can
// be named neither by its path nor through its folder (socket_address.h)
// gives ERROR_FILENAME_EXCED_RANGE.
DWORD PublishWindows();

using ce::WindowSocketPath;
// The socket of the process of this pid namespace running with that pid
// now; empty when none runs or it cannot be looked at.
std::filesystem::path WindowSocketPath(pid_t pid);

// Asks the window's process to make it the foreground window; 0 or an error
// code.
DWORD ActivateRemoteWindow(const RemoteWindow& window);
// Tells the window's process that the window lost the foreground, waiting
// for no answer: a process stopped or hung meanwhile hears it when it goes
// on, one whose listen backlog stays full does not hear it.
void TellRemoteWindowDeactivated(const RemoteWindow& window);

// ShowWindow there; `wasVisible` gets its answer. 0 or an error code.
DWORD ShowRemoteWindow(const RemoteWindow& window, int command, BOOL* wasVisible);

// 0 or an error code. A process not reached within the time-out, or within
// 5 s without one, gives ERROR_TIMEOUT; once reached, no time-out waits for
// the answer as long as the peer lives, and the thread that carries a timed
// send ends by its time-out. A WM_COPYDATA carries its data word and bytes (ERROR_INVALID_PARAMETER
// without them), other messages only numbers.
DWORD SendToRemoteWindow(const RemoteWindow& window, UINT message, WPARAM wParam, LPARAM lParam,
                         std::optional<std::chrono::milliseconds> timeout, LRESULT* result);
// WM_COPYDATA cannot be posted: ERROR_MESSAGE_SYNC_ONLY.
DWORD PostToRemoteWindow(const RemoteWindow& window, UINT message, WPARAM wParam, LPARAM lParam);

// What the kernel recorded of a connected peer (SO_PEERCRED).
std::optional<ucred> PeerCredentials(int socket);
// Only the device's own user may talk to its windows.
bool PeerIsSameUser(int socket);

}  // namespace ce::detail
