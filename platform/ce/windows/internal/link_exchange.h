// Requests to other processes' window listeners, with a time limit on every
// step: making the connection, writing the request and reading the answer.
// A listener that takes no connection (its process hung or stopped with its
// backlog full) or reads nothing is a process out of reach once its time is
// up, never a wait without end; a process that is merely slow to accept is
// still reached within the time.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

#include "platform/ce/errors.h"
#include "platform/ce/windows/internal/window_frame.h"

namespace ce::detail {

using LinkClock = std::chrono::steady_clock;

struct LinkDeadlines {
  // The connection made and the whole request written.
  LinkClock::time_point reach;
  // The answer read; none waits for it for as long as the peer lives.
  std::optional<LinkClock::time_point> answer;
  // False for a request that is only told: the exchange ends, with no reply,
  // once the request is written.
  bool answerAwaited = true;
};

// What became of a request to one process.
struct LinkOutcome {
  // 0 once `reply` came; ERROR_TIMEOUT when a deadline passed first;
  // ERROR_INVALID_HANDLE when the peer cannot be reached or ended the
  // connection without a well-formed answer; why this process could not try
  // to reach it (ERROR_TOO_MANY_OPEN_FILES, ERROR_FILENAME_EXCED_RANGE ...).
  DWORD error = ERROR_INVALID_HANDLE;
  Reply reply;
};

LinkOutcome ExchangeWith(const std::filesystem::path& socket, const Request& request, const LinkDeadlines& deadlines);

}  // namespace ce::detail
