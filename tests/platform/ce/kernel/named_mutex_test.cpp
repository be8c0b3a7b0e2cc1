#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/kernel/named_mutex.h"
#include "platform/ce/kernel/object_names.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "tests/support/device_fixture.h"
#include "tests/support/forked_holder.h"
#include "tests/support/read_only_view.h"
#include "tests/support/stopped_lock_holder.h"
#include "tests/support/test_deadline.h"

namespace {

class NamedMutexTest : public velora::testing::DeviceTest {};

// A forked copy of this test program that creates the mutex, reports the last
// error and holds the handle until it is killed.
class MutexHolder {
 public:
  explicit MutexHolder(const char16_t* name)
      : holder_([name]() -> std::optional<std::string> {
          const HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
          return std::to_string(mutex == nullptr ? 0xFFFFFFFFu : GetLastError());
        }) {}

  // 0xFFFFFFFE when the child did not report.
  DWORD error() const { return holder_.report() ? static_cast<DWORD>(std::stoul(*holder_.report())) : 0xFFFFFFFEu; }
  void Stop() { holder_.Stop(); }
  bool ReturnsWhileHeld(const std::function<void()>& call) { return holder_.ReturnsWhileHeld(call); }
  void Kill() { holder_.Kill(); }

 private:
  velora::testing::ForkedHolder holder_;
};

// Creates and answers the last error right after, closing the handle at once
// unless `keep` takes it.
DWORD CreateError(const char16_t* name, HANDLE* keep = nullptr) {
  SetLastError(12345);
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  const DWORD error = GetLastError();
  if (mutex == nullptr) return error;
  if (keep != nullptr) {
    *keep = mutex;
  } else {
    CloseHandle(mutex);
  }
  return error;
}

// The byte of a name's file whose lock every holder shares and a creator
// write-locks while it makes the name.
constexpr off_t kPresenceByte = 1;

// Forks `count` copies of this test program that create `name` together, all
// released at once by the end of one pipe, and keep their handles until they
// are killed, so that none leaves the name before all have answered. Answers
// their last errors as they came, fewer when some did not answer within the
// suite's deadline.
std::vector<DWORD> CreateTogether(const char16_t* name, size_t count) {
  int start[2];
  int report[2];
  if (pipe(start) != 0) return {};
  if (pipe(report) != 0) {
    close(start[0]);
    close(start[1]);
    return {};
  }
  std::vector<pid_t> children;
  for (size_t i = 0; i < count; ++i) {
    const pid_t child = fork();
    if (child < 0) break;
    if (child == 0) {
      close(start[1]);
      close(report[0]);
      char go = 0;
      if (read(start[0], &go, 1) != 0) _exit(1);
      const HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
      const DWORD error = mutex == nullptr ? 0xFFFFFFFFu : GetLastError();
      if (write(report[1], &error, sizeof error) != sizeof error) _exit(1);
      for (;;) pause();
    }
    children.push_back(child);
  }
  close(start[0]);
  close(report[1]);
  close(start[1]);
  std::vector<DWORD> errors;
  const auto deadline = std::chrono::steady_clock::now() + velora::testing::TestDeadline();
  while (errors.size() < children.size()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{report[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    DWORD error = 0;
    // Each answer is written whole: a pipe never splits a write this short.
    if (read(report[0], &error, sizeof error) != sizeof error) break;
    errors.push_back(error);
  }
  close(report[0]);
  for (const pid_t child : children) kill(child, SIGKILL);
  for (const pid_t child : children) waitpid(child, nullptr, 0);
  return errors;
}

TEST_F(NamedMutexTest, SecondCreateInThisProcessFindsTheName) {
  HANDLE first = nullptr;
  ASSERT_EQ(CreateError(u"Velora", &first), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE second = nullptr;
  EXPECT_EQ(CreateError(u"Velora", &second), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_NE(second, first);
  EXPECT_TRUE(CloseHandle(first));
  // One handle still holds the name.
  EXPECT_EQ(CreateError(u"Velora"), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(CloseHandle(second));
  EXPECT_EQ(CreateError(u"Velora"), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(NamedMutexTest, NamesAreDistinctExactly) {
  HANDLE held = nullptr;
  ASSERT_EQ(CreateError(u"Velora", &held), static_cast<DWORD>(ERROR_SUCCESS));
  struct Case {
    const char16_t* name;
    DWORD error;
  };
  // Escaping must not fold different names into one lock file.
  const Case cases[] = {{u"Velora", ERROR_ALREADY_EXISTS},
                        {u"velora", ERROR_SUCCESS},
                        {u"Velora ", ERROR_SUCCESS},
                        {u"Velora%0020", ERROR_SUCCESS},
                        {u"..", ERROR_SUCCESS},
                        {u"a/b\\c", ERROR_SUCCESS},
                        {u"a_b_c", ERROR_SUCCESS},
                        {u"\u4E2D\u6587", ERROR_SUCCESS}};
  for (const auto& c : cases) {
    EXPECT_EQ(CreateError(c.name), c.error) << ce::Utf16ToUtf8(c.name);
  }
  CloseHandle(held);
}

TEST_F(NamedMutexTest, UnnamedMutexesNeverMeet) {
  for (const char16_t* name : {static_cast<const char16_t*>(nullptr), u""}) {
    HANDLE first = nullptr;
    ASSERT_EQ(CreateError(name, &first), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(CreateError(name), static_cast<DWORD>(ERROR_SUCCESS));
    CloseHandle(first);
  }
}

TEST_F(NamedMutexTest, TooLongANameFails) {
  const std::u16string plain(MAX_PATH + 1, u'a');
  const std::u16string escapedTooLong(60, u'.');
  for (const auto& name : {plain, escapedTooLong}) {
    SetLastError(0);
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
  }
}

TEST_F(NamedMutexTest, EachDeviceRootHasItsOwnNames) {
  HANDLE held = nullptr;
  ASSERT_EQ(CreateError(u"Velora", &held), static_cast<DWORD>(ERROR_SUCCESS));
  velora::testing::TempDeviceRoot other;
  EXPECT_EQ(CreateError(u"Velora"), static_cast<DWORD>(ERROR_SUCCESS));
  ce::SetDeviceRoot(device_.path());
  EXPECT_EQ(CreateError(u"Velora"), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(held);
}

TEST_F(NamedMutexTest, AnotherProcessHoldingTheNameMakesThisAStartSecond) {
  MutexHolder holder(u"Velora");
  ASSERT_EQ(holder.error(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(CreateError(u"Velora"), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(CreateError(u"Other"), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(NamedMutexTest, AnotherProcessFindsTheNameThisProcessHolds) {
  HANDLE held = nullptr;
  ASSERT_EQ(CreateError(u"Velora", &held), static_cast<DWORD>(ERROR_SUCCESS));
  {
    MutexHolder holder(u"Velora");
    EXPECT_EQ(holder.error(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  }
  CloseHandle(held);
  MutexHolder after(u"Velora");
  EXPECT_EQ(after.error(), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(NamedMutexTest, KilledHolderFreesTheName) {
  MutexHolder holder(u"Velora");
  ASSERT_EQ(holder.error(), static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(CreateError(u"Velora"), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  holder.Kill();
  EXPECT_EQ(CreateError(u"Velora"), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(NamedMutexTest, OnlyTheOwningThreadReleases) {
  const HANDLE owned = CreateMutexW(nullptr, TRUE, u"Owned");
  ASSERT_NE(owned, nullptr);
  BOOL otherThread = TRUE;
  DWORD otherError = 0;
  std::thread([&] {
    otherThread = ReleaseMutex(owned);
    otherError = GetLastError();
  }).join();
  EXPECT_FALSE(otherThread);
  EXPECT_EQ(otherError, static_cast<DWORD>(ERROR_NOT_OWNER));
  EXPECT_TRUE(ReleaseMutex(owned));
  EXPECT_FALSE(ReleaseMutex(owned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  CloseHandle(owned);
}

TEST_F(NamedMutexTest, InitialOwnershipOfAnExistingNameIsNotGranted) {
  const HANDLE first = CreateMutexW(nullptr, FALSE, u"Velora");
  const HANDLE second = CreateMutexW(nullptr, TRUE, u"Velora");
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(ReleaseMutex(second));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  CloseHandle(second);
  CloseHandle(first);
}

TEST_F(NamedMutexTest, ClosedOrForeignHandlesAreRefused) {
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, u"Velora");
  ASSERT_TRUE(CloseHandle(mutex));
  for (const HANDLE handle : {mutex, static_cast<HANDLE>(nullptr)}) {
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(handle));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(handle));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
}

// A process stopped (a debugger, Ctrl-Z) between finding a name new and
// turning its write lock on the name's presence byte into a read lock counts
// as the name's holder: the others find the name existing within a moment
// instead of waiting for it or taking it as new, and one that joined
// meanwhile keeps the name existing after the stopped one has gone.
TEST_F(NamedMutexTest, ACreatorStoppedWhileItMakesANameCountsAsItsHolder) {
  const auto folder = ce::PrivateRunFolder("mutexes");
  ASSERT_TRUE(folder);
  velora::testing::StoppedLockHolder creator(*folder / ce::EscapedObjectName(u"Velora"), kPresenceByte);
  ASSERT_TRUE(creator.held());
  const ce::DebugOutputCapture debug(true);
  DWORD stalled = 0;
  DWORD other = 0;
  EXPECT_TRUE(creator.ReturnsWhileHeld([&] {
    stalled = CreateError(u"Velora");
    other = CreateError(u"Other");
  }));
  EXPECT_EQ(stalled, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(other, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_NE(debug.Text().find(u"Velora"), std::u16string::npos) << ce::Utf16ToUtf8(debug.Text());

  // Forked while this process has no handle, so that it joins through the
  // files as another start of the program would.
  MutexHolder joiner(u"Velora");
  EXPECT_EQ(joiner.error(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  creator.Kill();
  EXPECT_EQ(CreateError(u"Velora"), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  joiner.Kill();
  EXPECT_EQ(CreateError(u"Velora"), static_cast<DWORD>(ERROR_SUCCESS));
}

// A holder stopped while it has a handle stops nobody: the lock that tells
// the others the name exists is one they share.
TEST_F(NamedMutexTest, AStoppedHolderStillMakesTheNameExist) {
  MutexHolder holder(u"Velora");
  ASSERT_EQ(holder.error(), static_cast<DWORD>(ERROR_SUCCESS));
  holder.Stop();
  const ce::DebugOutputCapture debug(true);
  DWORD error = 0;
  EXPECT_TRUE(holder.ReturnsWhileHeld([&] { error = CreateError(u"Velora"); }));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // Not taken for a creator stopped while it makes the name.
  EXPECT_EQ(debug.Text(), u"");
}

// However the processes that create a new name at once interleave, exactly one
// of them finds it new: none of them is killed while it joins, which only
// then may tell a second one the name is new (named_mutex.h).
TEST_F(NamedMutexTest, OfProcessesCreatingANameAtOnceOneFindsItNew) {
  constexpr size_t kCreators = 8;
  constexpr std::ptrdiff_t kJoiners = kCreators - 1;
  for (const char16_t* name : {u"Together1", u"Together2", u"Together3", u"Together4", u"Together5"}) {
    const std::vector<DWORD> errors = CreateTogether(name, kCreators);
    ASSERT_EQ(errors.size(), kCreators) << ce::Utf16ToUtf8(name);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), static_cast<DWORD>(ERROR_SUCCESS)), 1) << ce::Utf16ToUtf8(name);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)), kJoiners)
        << ce::Utf16ToUtf8(name);
  }
}

// A device root on a read-only mount, seen here through a read-only view of
// the test's root while forked holders use the root itself.
class ReadOnlyNamedMutexTest : public NamedMutexTest {
 protected:
  void SetUp() override {
    // run/ is there, as on any root a shell has run on.
    HANDLE made = nullptr;
    ASSERT_EQ(CreateError(u"Made", &made), static_cast<DWORD>(ERROR_SUCCESS));
    CloseHandle(made);
    view_ = std::make_unique<velora::testing::ReadOnlyView>(device_.path());
    if (!view_->mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
  }

  void TearDown() override { ce::SetDeviceRoot(device_.path()); }

  std::unique_ptr<velora::testing::ReadOnlyView> view_;
};

// The name's files are read, never written: the handle keeps the name as any
// holder's does, after the process that made it has ended.
TEST_F(ReadOnlyNamedMutexTest, ANameAnotherProcessHoldsIsJoinedAndKept) {
  MutexHolder holder(u"Velora");
  ASSERT_EQ(holder.error(), static_cast<DWORD>(ERROR_SUCCESS));
  ce::SetDeviceRoot(view_->path());
  HANDLE joined = nullptr;
  EXPECT_EQ(CreateError(u"Velora", &joined), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  ASSERT_NE(joined, nullptr);
  // A second handle of this process takes the one it has.
  EXPECT_EQ(CreateError(u"Velora"), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

  holder.Kill();
  ce::SetDeviceRoot(device_.path());
  EXPECT_EQ(CreateError(u"Velora"), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "held through the read-only root";
  CloseHandle(joined);
  EXPECT_EQ(CreateError(u"Velora"), static_cast<DWORD>(ERROR_SUCCESS));
}

// A name nobody holds cannot be made where nothing can be written, whether
// an ended holder left its file or the name was never made; the attempt
// leaves the name free for a root that can be written.
TEST_F(ReadOnlyNamedMutexTest, ANameNobodyHoldsFailsAsWriteProtectedAndStaysFree) {
  ce::SetDeviceRoot(view_->path());
  for (const char16_t* name : {u"Made", u"NeverMade"}) {
    SetLastError(0);
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, name), nullptr) << ce::Utf16ToUtf8(name);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_PROTECT)) << ce::Utf16ToUtf8(name);
  }
  ce::SetDeviceRoot(device_.path());
  EXPECT_EQ(CreateError(u"Made"), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(CreateError(u"NeverMade"), static_cast<DWORD>(ERROR_SUCCESS));
}

// Without the names' folder, a read-only root says so too.
TEST(ReadOnlyNewRootNamedMutexTest, ARootWithoutTheNamesFolderFailsAsWriteProtected) {
  velora::testing::TempDeviceRoot root;
  const velora::testing::ReadOnlyView view(root.path());
  if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
  ce::SetDeviceRoot(view.path());
  SetLastError(0);
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"Velora"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_PROTECT));
  ce::SetDeviceRoot(root.path());
}

}  // namespace
