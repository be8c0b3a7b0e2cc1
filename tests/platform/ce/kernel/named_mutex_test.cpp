#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "platform/ce/debug_output.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/kernel/named_mutex.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "tests/support/device_fixture.h"
#include "tests/support/forked_holder.h"
#include "tests/support/stopped_lock_holder.h"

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

// A process stopped while it joins a name (a debugger, Ctrl-Z) fails the
// other processes' creates for the while instead of stopping them; the names
// this process already has need no other process.
TEST_F(NamedMutexTest, AStoppedCreatorFailsNewNamesWithATimeoutUntilItHasGone) {
  HANDLE held = nullptr;
  ASSERT_EQ(CreateError(u"Velora", &held), static_cast<DWORD>(ERROR_SUCCESS));
  velora::testing::StoppedLockHolder creator(ce::RunDirectory() / "mutexes" / ".guard");
  ASSERT_TRUE(creator.held());
  const ce::DebugOutputCapture debug(true);
  DWORD error = 0;
  EXPECT_TRUE(creator.ReturnsWhileHeld([&] { error = CreateError(u"Other"); }));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(CreateError(u"Velora"), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

  creator.Kill();
  EXPECT_EQ(CreateError(u"Other"), static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(held);
}

}  // namespace
