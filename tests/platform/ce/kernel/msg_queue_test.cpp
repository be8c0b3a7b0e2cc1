/*
 * Tests unnamed message queues made by CreateMsgQueue. Writes go through the queue object
 * ce::FindMsgQueue finds for a handle, and ReadMsgQueue hands out one whole message at a time or
 * fails with a last error. The Queue wrapper closes its handle when the test ends and turns each
 * read into the message text or "error N", so expectations compare strings. Timeouts are driven by
 * a ce::FakeClock, and blocking is checked with a second thread waiting in a read.
 */
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "platform/ce/kernel/msg_queue.h"
#include "platform/ce/kernel/named_mutex.h"
#include "platform/ce/last_error.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/time/fake_clock_waiter.h"

namespace {

using namespace std::chrono_literals;

// Fills dwSize, no flags, the message count limit and the per-message byte limit, and asks for
// read access; creation refuses a size one short or read access off, as
// CreationRefusesWhatItCannotServe checks.
MSGQUEUEOPTIONS Options(DWORD maxMessages, DWORD maxMessageSize) {
  return MSGQUEUEOPTIONS{sizeof(MSGQUEUEOPTIONS), 0, maxMessages, maxMessageSize, TRUE};
}

// A queue closed at the end of the test.
class Queue {
 public:
  // The handle stays null when creation fails, so the destructor closes only a queue that was
  // made; copying is deleted so it is closed once.
  explicit Queue(MSGQUEUEOPTIONS options) : handle_(CreateMsgQueue(nullptr, &options)) {}
  ~Queue() {
    if (handle_ != nullptr) CloseMsgQueue(handle_);
  }
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;

  HANDLE handle() const { return handle_; }
  bool Write(const std::string& text) { return ce::FindMsgQueue(handle_)->Write(text.data(), DWORD(text.size())); }
  // The next message as text, or "error N".
  std::string Read(DWORD bufferSize, DWORD timeout) {
    std::string buffer(bufferSize, '\0');
    // flags starts nonzero so the check below proves that a successful read writes 0 into it.
    DWORD size = 0, flags = 7;
    if (!ReadMsgQueue(handle_, buffer.data(), bufferSize, &size, timeout, &flags)) {
      return "error " + std::to_string(GetLastError());
    }
    EXPECT_EQ(flags, 0u);
    // Trimmed to the byte count the read reported, so an empty message comes back as an empty
    // string.
    buffer.resize(size);
    return buffer;
  }

 private:
  HANDLE handle_;
};

TEST(MsgQueueTest, MessagesComeOutInOrderWithTheirOwnLengths) {
  Queue queue(Options(0, 16));
  ASSERT_TRUE(queue.Write("one"));
  ASSERT_TRUE(queue.Write(""));
  ASSERT_TRUE(queue.Write("three333"));
  EXPECT_EQ(queue.Read(16, 0), "one");
  EXPECT_EQ(queue.Read(16, 0), "");
  EXPECT_EQ(queue.Read(16, 0), "three333");
  // With all three messages taken, a zero-timeout read fails with the same error a timed-out read
  // gives in the timed test.
  EXPECT_EQ(queue.Read(16, 0), "error 1460");
}

TEST(MsgQueueTest, WriterDropsWhatDoesNotFit) {
  // At most two queued messages of at most 4 bytes: "12345" is one byte too long, "b" finds both
  // slots taken, and reading "1234" frees the slot that "c" then takes behind "a".
  Queue queue(Options(2, 4));
  EXPECT_FALSE(queue.Write("12345"));
  EXPECT_TRUE(queue.Write("1234"));
  EXPECT_TRUE(queue.Write("a"));
  EXPECT_FALSE(queue.Write("b"));
  EXPECT_EQ(queue.Read(4, 0), "1234");
  EXPECT_TRUE(queue.Write("c"));
  EXPECT_EQ(queue.Read(4, 0), "a");
  EXPECT_EQ(queue.Read(4, 0), "c");
}

TEST(MsgQueueTest, TooSmallABufferLeavesTheMessageQueued) {
  Queue queue(Options(0, 16));
  ASSERT_TRUE(queue.Write("twelve bytes"));
  std::string small(4, '\0');
  DWORD size = 0;
  // A 4-byte buffer for the 12-byte message fails, reports the needed 12 bytes in size and keeps
  // the message for the next read; flags may be null.
  EXPECT_FALSE(ReadMsgQueue(queue.handle(), small.data(), 4, &size, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(queue.Read(12, 0), "twelve bytes");
}

TEST(MsgQueueTest, TimedReadEndsWhenTheClockPassesTheTimeout) {
  // Made before the reader starts, so the 500 ms timeout runs on this clock from 1000.
  ce::FakeClock clock(1000);
  Queue queue(Options(0, 16));
  auto read = std::async(std::launch::async, [&] { return queue.Read(16, 500); });
  // The reader may look at the clock only after an advance: keep moving it.
  while (read.wait_for(10ms) != std::future_status::ready) clock.Advance(500);
  EXPECT_EQ(read.get(), "error 1460");
}

TEST(MsgQueueTest, WaitingReaderGetsALaterMessage) {
  Queue queue(Options(0, 16));
  auto read = std::async(std::launch::async, [&] { return queue.Read(16, INFINITE); });
  ASSERT_TRUE(queue.Write("late"));
  EXPECT_EQ(read.get(), "late");
}

TEST(MsgQueueTest, ClosingWakesABlockedReader) {
  MSGQUEUEOPTIONS options = Options(0, 16);
  // A bare handle, since the test closes it itself while the reader still uses it.
  const HANDLE handle = CreateMsgQueue(nullptr, &options);
  auto read = std::async(std::launch::async, [&] {
    char buffer[16];
    DWORD size = 0;
    const BOOL ok = ReadMsgQueue(handle, buffer, sizeof buffer, &size, INFINITE, nullptr);
    return ok ? 0u : GetLastError();
  });
  ASSERT_TRUE(CloseMsgQueue(handle));
  // The blocked read ends with an invalid-handle error instead of waiting forever.
  EXPECT_EQ(read.get(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(MsgQueueTest, ClosedQueuesLeaveTheFakeClocksListAtOnce) {
  // Waiters the fake clock lists before the two queues exist; closing both must bring the count
  // back to at most this.
  const size_t listed = ce::detail::ListedFakeClockWaiters();
  {
    Queue first(Options(0, 16));
    Queue second(Options(0, 16));
  }
  // Not at the next queue's making: nothing of a closed queue stays until then.
  EXPECT_LE(ce::detail::ListedFakeClockWaiters(), listed);
}

TEST(MsgQueueTest, CreationRefusesWhatItCannotServe) {
  struct Case {
    const char* what;
    const char16_t* name;
    MSGQUEUEOPTIONS options;
    bool nullOptions;
    LONG error;
  };
  const Case cases[] = {
      {"named", u"Power", Options(0, 16), false, ERROR_NOT_SUPPORTED},
      {"no options", nullptr, Options(0, 16), true, ERROR_INVALID_PARAMETER},
      {"wrong size", nullptr, {sizeof(MSGQUEUEOPTIONS) - 1, 0, 0, 16, TRUE}, false, ERROR_INVALID_PARAMETER},
      {"empty messages", nullptr, Options(0, 0), false, ERROR_INVALID_PARAMETER},
      {"write only", nullptr, {sizeof(MSGQUEUEOPTIONS), 0, 0, 16, FALSE}, false, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    // Cleared first so that an error left by an earlier case cannot pass the check.
    SetLastError(0);
    EXPECT_EQ(CreateMsgQueue(c.name, c.nullOptions ? nullptr : &c.options), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error)) << c.what;
  }
}

TEST(MsgQueueTest, OtherHandlesAreNotQueues) {
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  char buffer[4];
  DWORD size = 0;
  // A mutex handle and a null handle are both refused as queues, by a read and by a close.
  for (const HANDLE handle : {mutex, static_cast<HANDLE>(nullptr)}) {
    SetLastError(0);
    EXPECT_FALSE(ReadMsgQueue(handle, buffer, sizeof buffer, &size, 0, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(CloseMsgQueue(handle));
  }
  EXPECT_TRUE(CloseHandle(mutex));
}

}  // namespace
