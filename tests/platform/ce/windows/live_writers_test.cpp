// Programs that a reader of run/ cannot judge by /proc are live programs:
// an undumpable one (its program file execute-only) whose /proc entry is
// root's, one whose entry hidepid keeps from a reader of another group, and
// one of another pid namespace, whose pid means another process to the
// reader, or none. Each is listed and reached, and its files and z-order
// slot stay; a program of another namespace killed with SIGKILL leaves no
// window that later look-ups find, and its files go.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/kernel/process_start.h"
#include "platform/ce/last_error.h"
#include "platform/ce/windows/internal/window_numbers.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"
#include "tests/support/hidden_proc.h"
#include "tests/support/process.h"
#include "tests/support/test_deadline.h"

namespace {

namespace fs = std::filesystem;
using velora::testing::ChildProcess;
using velora::testing::kHiddenProcUser;
using velora::testing::ProgramPath;

// Exit statuses of a reader run in a child of its own.
enum Reader : int {
  kReached = 0,
  kCannotBecomeReader = 1,  // the user, group or namespace could not be had
  kNotFound = 2,
  kLookUpFailed = 3,
  kNotReached = 4,
  kEntryReadable = 5,  // /proc showed the program's start: nothing to prove
};

// The child's status; a child that outlives the test deadline is killed.
int StatusOf(pid_t child) {
  int status = 0;
  const bool ended = velora::testing::PollUntil([&] { return waitpid(child, &status, WNOHANG) == child; });
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Finds the window of class `className` and sends it WM_USER + 2, which a
// test-window-peer answers with wParam + lParam.
int ReachPeer(const char16_t* className) {
  SetLastError(ERROR_SUCCESS);
  const HWND window = FindWindowW(className, nullptr);
  if (window == nullptr) return GetLastError() == ERROR_SUCCESS ? kNotFound : kLookUpFailed;
  return SendMessageW(window, WM_USER + 2, 3, 4) == 7 ? kReached : kNotReached;
}

constexpr char kUnshare[] = "/usr/bin/unshare";

class LiveWritersTest : public velora::testing::DeviceTest {
 protected:
  fs::path WindowsFolder() const { return ce::RunDirectory() / "windows"; }

  // The files of run/windows whose names begin with the pid.
  std::set<std::string> FilesOf(pid_t pid) const {
    std::set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(WindowsFolder(), ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.starts_with(std::to_string(pid) + "-")) names.insert(name);
    }
    return names;
  }

  // A test-window-peer of that class on the device root, run by `launcher`'s
  // words first.
  std::unique_ptr<ChildProcess> StartPeer(std::vector<std::string> launcher, const std::string& program,
                                          const std::string& className) {
    launcher.insert(launcher.end(), {program, device_.path().string(), className, "t"});
    auto peer = std::make_unique<ChildProcess>(launcher);
    EXPECT_TRUE(peer->WaitForOutput("ready")) << peer->ErrorOutput();
    return peer;
  }

  // The words that run a program as pid 1 of a pid namespace of its own,
  // killed with `unshare` itself; empty, with the test skipped, where no
  // such namespace can be made.
  static std::vector<std::string> InPidNamespace() {
    if (geteuid() != 0 || access(kUnshare, X_OK) != 0) return {};
    std::vector<std::string> words = {kUnshare, "--pid", "--fork", "--mount-proc", "--kill-child"};
    std::vector<std::string> probe = words;
    probe.push_back("/bin/true");
    if (velora::testing::RunProgram(probe).exitCode != 0) return {};
    return words;
  }
};

// An execute-only program file makes its process undumpable: /proc shows it
// as root's, though the program is the reader's user's, and the kernel still
// lets that user signal it.
TEST_F(LiveWritersTest, AnExecuteOnlyProgramIsListedReachedAndKept) {
  if (!velora::testing::HiddenProcAvailable()) GTEST_SKIP() << "running a program as another user needs root";
  ASSERT_TRUE(velora::testing::GiveTreeTo(device_.path(), kHiddenProcUser));
  // Root's, in a folder of root's: the user may run it, not read it.
  const fs::path programs = device_.path() / "execute-only";
  ASSERT_TRUE(fs::create_directory(programs));
  const fs::path program = programs / "peer";
  fs::copy_file(ProgramPath("test-window-peer"), program);
  ASSERT_EQ(chmod(program.c_str(), 0711), 0);
  // The program's own /proc is mounted hidepid=1; the reader's is not.
  const auto peer =
      StartPeer({ProgramPath("test-hidepid-user"), std::to_string(kHiddenProcUser)}, program.string(), "ExecuteOnly");
  struct stat entry {};
  ASSERT_EQ(stat(("/proc/" + std::to_string(peer->pid()) + "/stat").c_str(), &entry), 0);
  if (entry.st_uid != 0) GTEST_SKIP() << "this kernel leaves execute-only programs dumpable (fs.suid_dumpable)";
  const std::set<std::string> files = FilesOf(peer->pid());
  ASSERT_EQ(files.size(), 2u) << "its record and socket";

  const pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kHiddenProcUser) != 0 || setuid(kHiddenProcUser) != 0) {
      _exit(kCannotBecomeReader);
    }
    _exit(ReachPeer(u"ExecuteOnly"));
  }
  EXPECT_EQ(StatusOf(reader), kReached);
  EXPECT_EQ(FilesOf(peer->pid()), files);
  EXPECT_TRUE(peer->Running());
}

// hidepid=1 keeps a program's /proc entry from a reader of its user in
// another group (after sg or newgrp); the kernel still lets the reader
// signal it.
TEST_F(LiveWritersTest, AProgramWhoseEntryHidepidKeepsFromAReaderOfAnotherGroupIsReachedAndKept) {
  if (!velora::testing::HiddenProcAvailable()) GTEST_SKIP() << "a mount namespace and another user need root";
  ASSERT_TRUE(velora::testing::GiveTreeTo(device_.path(), kHiddenProcUser));
  const auto peer = StartPeer({ProgramPath("test-hidepid-user"), std::to_string(kHiddenProcUser)},
                              ProgramPath("test-window-peer"),
                              "OtherGroup");
  const std::set<std::string> files = FilesOf(peer->pid());
  ASSERT_EQ(files.size(), 2u) << "its record and socket";

  const pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    if (!velora::testing::EnterHiddenProcAs(kHiddenProcUser, kHiddenProcUser - 1)) _exit(kCannotBecomeReader);
    if (ce::ReadProcessStart(peer->pid()).running()) _exit(kEntryReadable);
    _exit(ReachPeer(u"OtherGroup"));
  }
  const int status = StatusOf(reader);
  if (status == kCannotBecomeReader) GTEST_SKIP() << "the reader's group or mount could not be had";
  if (status == kEntryReadable) GTEST_SKIP() << "this kernel shows the entry to another group under hidepid=1";
  EXPECT_EQ(status, kReached);
  EXPECT_EQ(FilesOf(peer->pid()), files);
  EXPECT_TRUE(peer->Running());
}

// The program inside is pid 1 there; pid 1 here is another process.
TEST_F(LiveWritersTest, AProgramOfAnotherPidNamespaceIsReachedAndKeptUntilKilled) {
  const std::vector<std::string> inside = InPidNamespace();
  if (inside.empty()) GTEST_SKIP() << "a pid namespace needs root and unshare";
  auto peer = StartPeer(inside, ProgramPath("test-window-peer"), "Inside");
  const std::set<std::string> files = FilesOf(1);
  ASSERT_EQ(files.size(), 2u) << "its record and socket";

  EXPECT_EQ(ReachPeer(u"Inside"), kReached);
  EXPECT_EQ(FilesOf(1), files);
  // Its pid there is pid 1's here.
  DWORD process = 1;
  EXPECT_NE(GetWindowThreadProcessId(FindWindowW(u"Inside", nullptr), &process), 0u);
  EXPECT_EQ(process, 0u);
  // Killing unshare kills the program inside with SIGKILL: its socket file
  // stays, and no one listens there.
  peer->Kill(SIGKILL);
  peer->Wait();
  EXPECT_TRUE(velora::testing::PollUntil([] {
    SetLastError(ERROR_SUCCESS);
    return FindWindowW(u"Inside", nullptr) == nullptr && GetLastError() == ERROR_SUCCESS;
  }));
  EXPECT_TRUE(FilesOf(1).empty());
}

// Runs `body` as pid 1 of a pid namespace of its own, with a /proc of that
// namespace, in a child; its exit status.
int InOwnPidNamespace(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    // The namespace takes in this child's children.
    if (unshare(CLONE_NEWPID | CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      _exit(kCannotBecomeReader);
    }
    const pid_t inner = fork();
    if (inner == 0) {
      if (mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) _exit(kCannotBecomeReader);
      _exit(body());
    }
    int status = 0;
    if (inner < 0 || waitpid(inner, &status, 0) != inner || !WIFEXITED(status)) _exit(kCannotBecomeReader);
    _exit(WEXITSTATUS(status));
  }
  return StatusOf(child);
}

// A reader inside a pid namespace of its own, where no pid of the program
// outside names it.
TEST_F(LiveWritersTest, AReaderInAnotherPidNamespaceReachesAndKeepsTheProgramsOutside) {
  if (InPidNamespace().empty()) GTEST_SKIP() << "a pid namespace needs root and unshare";
  const auto peer = StartPeer({}, ProgramPath("test-window-peer"), "Outside");
  const std::set<std::string> files = FilesOf(peer->pid());
  ASSERT_EQ(files.size(), 2u) << "its record and socket";

  EXPECT_EQ(InOwnPidNamespace([] { return ReachPeer(u"Outside"); }), kReached);
  EXPECT_EQ(FilesOf(peer->pid()), files);
  EXPECT_TRUE(peer->Running());
}

// The window's z-order slot is the one its handle names in a fresh device
// root; a claim from inside a pid namespace of its own whose first look is
// that slot finds it held, though no process there has the holder's pid.
TEST_F(LiveWritersTest, AZOrderSlotOfAProgramOfAnotherPidNamespaceIsHeld) {
  if (InPidNamespace().empty()) GTEST_SKIP() << "a pid namespace needs root and unshare";
  const auto peer = StartPeer({}, ProgramPath("test-window-peer"), "SlotHolder");
  const auto handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(FindWindowW(u"SlotHolder", nullptr)));
  ASSERT_NE(handle, 0u);
  constexpr uint32_t kSlots = 16384;
  const uint32_t slot = handle / 4 % kSlots;
  const ce::detail::OrderKey holder{static_cast<uint32_t>(peer->pid()), handle};
  ASSERT_NE(ce::detail::ReadOrderPlace(slot, holder).stamp, 0u) << "the peer holds the slot its handle names";

  int answer[2];
  ASSERT_EQ(pipe2(answer, O_CLOEXEC), 0);
  const int status = InOwnPidNamespace([&] {
    const uint32_t claimed = ce::detail::ClaimOrderSlot({static_cast<uint32_t>(getpid()), handle + 4 * kSlots});
    return write(answer[1], &claimed, sizeof claimed) == static_cast<ssize_t>(sizeof claimed) ? 0 : 1;
  });
  close(answer[1]);
  uint32_t claimed = ce::detail::kNoOrderSlot;
  const ssize_t got = read(answer[0], &claimed, sizeof claimed);
  close(answer[0]);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(got, static_cast<ssize_t>(sizeof claimed));
  EXPECT_NE(claimed, slot);
  EXPECT_NE(claimed, ce::detail::kNoOrderSlot);
  EXPECT_NE(ce::detail::ReadOrderPlace(slot, holder).stamp, 0u) << "the peer's slot was taken";
}

}  // namespace
