// Raw bytes to another process's window listener, for tests that send it
// what no well-behaved program would.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ce/windows/windows.h"
#include "tests/support/process.h"

namespace velora::testing {

// A socket file at `path`, as a program's window listener makes it:
// listening while the result is open, or, closed at once (-1), one whose
// listener has gone, as a killed program leaves it.
int BindWindowSocket(const std::filesystem::path& path, bool listening);

// Connects, writes `bytes`, ends the writing side and answers what came back
// before the listener closed the connection (nothing when it cannot connect).
std::vector<uint8_t> TalkToWindowSocket(const std::filesystem::path& socket, const std::vector<uint8_t>& bytes);

// Brings the listener of `peer`, whose window never answers (a
// test-window-peer run with --no-loop), to where it takes no connection at
// all, as senders that give up on a hung program do: each connects, sends a
// request for a send to `window` and hangs up, until every place and
// departed serving there is taken and the listen backlog is full. False when
// the backlog is not full for good by the test deadline.
bool FillWindowLink(ChildProcess& peer, HWND window);

// A test-window-peer on the device root with a window of that class and
// title that never answers and a link filled as above: a hung program.
// Null, with the reason as a test failure, when it could not be made so.
std::unique_ptr<ChildProcess> StartHungProgram(const std::filesystem::path& root, const std::string& className,
                                               const std::string& title);

}  // namespace velora::testing
