/*
 * A MsgQueue keeps its messages as a deque of byte vectors under one mutex, with one condition
 * variable waking readers. Write appends and notifies; Read takes the front message or waits;
 * Closed marks the queue closed, empties it and notifies; Wake only notifies, so timed readers
 * look at the clock again. The C-style calls wrap it: CreateMsgQueue validates the options,
 * registers the queue with the fake clock and adds it to the handle table; ReadMsgQueue looks the
 * queue up and turns Read's code into the last error; CloseMsgQueue drops the handle.
 */
#include "platform/ce/kernel/msg_queue.h"

#include <chrono>
#include <cstring>

#include "platform/ce/last_error.h"
#include "platform/ce/time/clock.h"

namespace ce {

MsgQueue::MsgQueue(DWORD maxMessages, DWORD maxMessageSize)
    : maxMessages_(maxMessages), maxMessageSize_(maxMessageSize) {}

size_t MsgQueue::QueuedCount() {
  MutexLock lock(mutex_);
  return messages_.size();
}

bool MsgQueue::Write(const void* data, DWORD size) {
  {
    MutexLock lock(mutex_);
    // A maxMessages_ of 0 means no limit; with a limit of 2 and two messages queued, a third Write
    // is dropped.
    if (closed_ || size > maxMessageSize_ || (maxMessages_ != 0 && messages_.size() >= maxMessages_)) return false;
    const auto* bytes = static_cast<const BYTE*>(data);
    messages_.emplace_back(bytes, bytes + size);
  }
  // Notifying after the lock's scope ends lets woken readers take the mutex at once.
  changed_.notify_all();
  return true;
}

LONG MsgQueue::Read(void* buffer, DWORD bufferSize, DWORD* bytesRead, DWORD timeout) {
  // Start is read before the lock is taken, so time spent waiting for the mutex counts against the
  // timeout.
  const DWORD start = GetTickCount();
  MutexLock lock(mutex_);
  for (;;) {
    if (closed_) return ERROR_INVALID_HANDLE;
    if (!messages_.empty()) {
      const auto& message = messages_.front();
      const auto size = static_cast<DWORD>(message.size());
      // *bytesRead is set before the size check, so a caller whose buffer is too small learns the
      // size it needs while the message stays at the front.
      if (bytesRead != nullptr) *bytesRead = size;
      if (size > bufferSize) return ERROR_INSUFFICIENT_BUFFER;
      // An empty message skips memcpy, so a null buffer with bufferSize 0 can read it.
      if (size > 0) std::memcpy(buffer, message.data(), size);
      messages_.pop_front();
      return ERROR_SUCCESS;
    }
    // Unsigned difference: right across the tick count's wrap.
    const DWORD elapsed = GetTickCount() - start;
    if (timeout != INFINITE && elapsed >= timeout) return ERROR_TIMEOUT;
    // A fake clock wakes the queue when it moves; the real one is waited for.
    if (timeout == INFINITE || FakeClockInstalled()) {
      // Under a fake clock the remaining time is not real milliseconds, so the reader sleeps until
      // Wake or a Write notifies.
      changed_.wait(mutex_);
    } else {
      // A spurious or early wake just goes round the loop, which rechecks the messages and the
      // elapsed time.
      changed_.wait_for(mutex_, std::chrono::milliseconds(timeout - elapsed));
    }
  }
}

void MsgQueue::Closed() {
  {
    MutexLock lock(mutex_);
    closed_ = true;
    // Pending messages are discarded, and blocked readers wake to find closed_ and fail with
    // ERROR_INVALID_HANDLE.
    messages_.clear();
  }
  changed_.notify_all();
}

void MsgQueue::Wake() {
  // Taking the lock orders the wake after a reader's look at the clock.
  { MutexLock lock(mutex_); }
  changed_.notify_all();
}

std::shared_ptr<MsgQueue> FindMsgQueue(HANDLE queue) { return FindHandleOf<MsgQueue>(queue); }

}  // namespace ce

HANDLE CreateMsgQueue(const char16_t* name, const MSGQUEUEOPTIONS* options) {
  if (name != nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  // dwMaxMessages may be 0, meaning unlimited, but cbMaxMessage must be at least 1.
  if (options == nullptr || options->dwSize != sizeof(MSGQUEUEOPTIONS) || options->cbMaxMessage == 0 ||
      !options->bReadAccess) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto queue = std::make_shared<ce::MsgQueue>(options->dwMaxMessages, options->cbMaxMessage);
  // The queue is registered with the fake clock before its handle is made, so clock moves can
  // already wake its readers.
  ce::WakeOnFakeClockMoves(queue);
  return ce::AddHandle(std::move(queue));
}

BOOL ReadMsgQueue(HANDLE queue, void* buffer, DWORD bufferSize, DWORD* bytesRead, DWORD timeout, DWORD* flags) {
  const auto object = ce::FindMsgQueue(queue);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (buffer == nullptr && bufferSize > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // *flags is cleared before reading, so it is 0 even when the read then fails.
  if (flags != nullptr) *flags = 0;
  const LONG rc = object->Read(buffer, bufferSize, bytesRead, timeout);
  if (rc != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(rc));
    return FALSE;
  }
  return TRUE;
}

BOOL CloseMsgQueue(HANDLE queue) {
  // Looking the handle up as a MsgQueue first keeps this call from removing a handle of another
  // kind.
  if (!ce::FindMsgQueue(queue) || !ce::RemoveHandle(queue)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
