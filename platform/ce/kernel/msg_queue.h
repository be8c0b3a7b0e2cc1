// Point-to-point message queues, as far as this system reads them: an
// unnamed queue that the caller reads and the platform writes (power
// notifications). Each message keeps its own length.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <vector>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/errors.h"
#include "platform/ce/kernel/handles.h"
#include "platform/ce/time/fake_clock_waiter.h"
#include "platform/ce/types.h"

struct MSGQUEUEOPTIONS {
  DWORD dwSize;         // sizeof(MSGQUEUEOPTIONS)
  DWORD dwFlags;        // MSGQUEUE_NOPRECOMMIT, MSGQUEUE_ALLOW_BROKEN: accepted, no effect here
  DWORD dwMaxMessages;  // 0: no limit
  DWORD cbMaxMessage;   // largest message in bytes, at least 1
  BOOL bReadAccess;
};

constexpr DWORD MSGQUEUE_NOPRECOMMIT = 0x1;
constexpr DWORD MSGQUEUE_ALLOW_BROKEN = 0x2;

// Named queues (shared with another process) are not supported:
// ERROR_NOT_SUPPORTED. A queue must be opened for reading.
HANDLE CreateMsgQueue(const char16_t* name, const MSGQUEUEOPTIONS* options);

// Takes the oldest message, waiting up to `timeout` milliseconds (INFINITE:
// no limit; the tick count, fake or real, measures it) for one to come:
// ERROR_TIMEOUT when none came. A message larger than the buffer stays queued:
// ERROR_INSUFFICIENT_BUFFER with its size in *bytesRead. A reader blocked
// when the queue is closed fails with ERROR_INVALID_HANDLE. *flags is 0.
BOOL ReadMsgQueue(HANDLE queue, void* buffer, DWORD bufferSize, DWORD* bytesRead, DWORD timeout, DWORD* flags);

BOOL CloseMsgQueue(HANDLE queue);

namespace ce {

class MsgQueue final : public KernelObject, public FakeClockWaiter {
 public:
  MsgQueue(DWORD maxMessages, DWORD maxMessageSize);

  DWORD maxMessageSize() const { return maxMessageSize_; }
  size_t QueuedCount();

  // The platform's side. It never waits: a message that is too large or finds
  // the queue full is dropped (false), as a writer must not stall on a reader.
  bool Write(const void* data, DWORD size);

  // Answers ERROR_SUCCESS or the error ReadMsgQueue reports.
  LONG Read(void* buffer, DWORD bufferSize, DWORD* bytesRead, DWORD timeout);

  void Closed() override;
  // A fake clock moved: timed reads look at the time again.
  void Wake() override;

 private:
  const DWORD maxMessages_;
  const DWORD maxMessageSize_;
  Mutex mutex_;  // the messages and the closed mark
  std::condition_variable_any changed_;
  std::deque<std::vector<BYTE>> messages_ GUARDED_BY(mutex_);
  bool closed_ GUARDED_BY(mutex_) = false;
};

std::shared_ptr<MsgQueue> FindMsgQueue(HANDLE queue);

}  // namespace ce
