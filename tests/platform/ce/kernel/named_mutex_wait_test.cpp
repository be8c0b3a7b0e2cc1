#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/ce/kernel/named_mutex.h"
#include "platform/ce/last_error.h"
#include "tests/support/device_fixture.h"

namespace {

constexpr const char16_t* kName = u"WAIT_TEST_MUTEX";

// A forked copy of this test program that owns the named mutex (waiting for
// it), tells so, and then releases it when told or is killed owning it.
class MutexOwner {
 public:
  MutexOwner() {
    int report[2];
    int command[2];
    if (pipe(report) != 0 || pipe(command) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(report[0]);
      close(command[1]);
      const HANDLE mutex = CreateMutexW(nullptr, FALSE, kName);
      const DWORD result = WaitForMutex(mutex, 1000);
      if (write(report[1], &result, sizeof result) != sizeof result) _exit(1);
      char c = 0;
      if (read(command[0], &c, 1) == 1) ReleaseMutex(mutex);
      if (write(report[1], &c, 1) != 1) _exit(1);
      for (;;) pause();
    }
    close(report[1]);
    close(command[0]);
    report_ = report[0];
    command_ = command[1];
    if (pid_ > 0 && read(report_, &result_, sizeof result_) != sizeof result_) result_ = WAIT_FAILED;
  }
  ~MutexOwner() {
    Kill();
    close(report_);
    close(command_);
  }
  MutexOwner(const MutexOwner&) = delete;
  MutexOwner& operator=(const MutexOwner&) = delete;

  DWORD result() const { return result_; }

  // Returns once the child has released the mutex.
  void Release() {
    char c = 'r';
    ASSERT_EQ(write(command_, &c, 1), 1);
    ASSERT_EQ(read(report_, &c, 1), 1);
  }

  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int report_ = -1;
  int command_ = -1;
  DWORD result_ = WAIT_FAILED;
};

class NamedMutexWaitTest : public velora::testing::DeviceTest {};

TEST_F(NamedMutexWaitTest, AFreeMutexIsTakenAndTakenAgainByItsOwner) {
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, kName);
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(WaitForMutex(mutex, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForMutex(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_FALSE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

// The owner is forked before this process opens the name: a handle open
// across the fork would share its owner lock with the child.
TEST_F(NamedMutexWaitTest, OutcomesAgainstAnotherProcess) {
  {
    MutexOwner owner;
    ASSERT_EQ(owner.result(), WAIT_OBJECT_0);
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, kName);
    ASSERT_NE(mutex, nullptr);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForMutex(mutex, 200), WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    owner.Release();
    EXPECT_EQ(WaitForMutex(mutex, 1000), WAIT_OBJECT_0) << "released by its owner";
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
  }
  {
    MutexOwner owner;
    ASSERT_EQ(owner.result(), WAIT_OBJECT_0);
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, kName);
    ASSERT_NE(mutex, nullptr);
    owner.Kill();
    EXPECT_EQ(WaitForMutex(mutex, 1000), WAIT_ABANDONED) << "its owner died owning it";
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForMutex(mutex, 0), WAIT_OBJECT_0) << "a clean release leaves no mark";
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
  }
}

TEST_F(NamedMutexWaitTest, AnotherThreadWaitsForTheOwningThread) {
  const HANDLE mutex = CreateMutexW(nullptr, TRUE, kName);
  ASSERT_NE(mutex, nullptr);
  DWORD other = WAIT_FAILED;
  std::thread([&] { other = WaitForMutex(mutex, 50); }).join();
  EXPECT_EQ(other, WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(mutex));
  std::thread([&] {
    other = WaitForMutex(mutex, 50);
    ReleaseMutex(mutex);
  }).join();
  EXPECT_EQ(other, WAIT_OBJECT_0);
  SetLastError(0);
  EXPECT_EQ(WaitForMutex(reinterpret_cast<HANDLE>(12345), 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(mutex);
}

}  // namespace
