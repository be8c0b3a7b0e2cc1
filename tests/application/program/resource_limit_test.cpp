// The shell and the device tool under limits on threads and memory, and the
// shell at the edge of its descriptors. A start either goes fully (its home
// page shown, a ping answered under the limit it started with, a close taken
// with 0) or ends before its home page with a line that names what ran out;
// never with an abort (134) or a bare "Resource temporarily unavailable". A
// shell that answered a ping is started: it ends only when closed.
//
// Limits on processes are the user's: every thread of every process of the
// user counts. They are set for uid 65534, which normally runs nothing else
// here; another test running as that user meanwhile only moves which limit
// a start runs out at, which each case allows for.
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/window/window_messages.h"
#include "tests/application/program/program_fixture.h"
#include "tests/support/hidden_proc.h"
#include "tests/support/process.h"
#include "tests/support/process_status.h"
#include "tests/support/test_deadline.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::kHiddenProcUser;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;

constexpr char kHomeShown[] = "Navigate in complete: Velora://home.page";
constexpr char kSecondStartShown[] = "Navigate in complete: Velora://favourites.page";
constexpr char kSecondStartNotTaken[] =
    "No running shell took the command line \"--switchtopage Velora://favourites.page\": ";
// The words each line that ends a start for want of something says.
const std::vector<std::string> kRanOut = {"no thread could be started", "out of memory", "out of descriptors"};
const std::string kPingAnswer = std::to_string(5 ^ Velora::WindowMessages::kPingConstant) + "\n";
constexpr int kAbortStatus = 128 + SIGABRT;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

bool NamesWhatRanOut(const std::string& said) {
  for (const std::string& words : kRanOut) {
    if (said.find(words) != std::string::npos) return true;
  }
  return false;
}

// The tasks (threads) the user runs now, as its limit on processes counts them.
int TasksOf(uid_t user) {
  int tasks = 0;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return 0;
  while (const dirent* entry = readdir(proc)) {
    std::ifstream status(std::string("/proc/") + entry->d_name + "/status");
    std::string line;
    bool owned = false;
    while (std::getline(status, line)) {
      if (line.rfind("Uid:", 0) == 0) owned = std::stoul(line.substr(4)) == user;
      if (owned && line.rfind("Threads:", 0) == 0) tasks += std::stoi(line.substr(8));
    }
  }
  closedir(proc);
  return tasks;
}

// The dynamic loader's line for a program that ended before its main as its
// libraries did not fit under a limit on address space: nothing of the
// program ran, so it has nothing to say.
bool LibrariesDidNotLoad(const ProcessResult& ended) {
  return ended.err.find("error while loading shared libraries") != std::string::npos;
}

// An ending shell says what ran out, and never aborts.
void ExpectEndSaysWhatRanOut(const ProcessResult& ended, const std::string& limit) {
  EXPECT_NE(ended.exitCode, kAbortStatus) << limit << ":\n" << ended.err;
  EXPECT_EQ(ended.err.find("terminate called"), std::string::npos) << limit << ":\n" << ended.err;
  EXPECT_EQ(ended.err.find("Resource temporarily unavailable\n"), std::string::npos) << limit << ":\n" << ended.err;
  EXPECT_TRUE(NamesWhatRanOut(ended.err)) << limit << ": no line says what ran out:\n" << ended.err;
}

class OtherUserLimitTest : public velora::testing::ProgramTest {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "running the shell as another user needs root";
    ASSERT_TRUE(velora::testing::GiveTreeTo(device_.path(), kHiddenProcUser));
  }

  void TearDown() override {
    if (shell_ != nullptr && shell_->Running()) shell_->Kill(SIGKILL);
  }

  // `words` run as the other user under `limit` (a prlimit option; none when
  // empty). The leak checker of an address-sanitized build needs a thread of
  // its own at exit, which a limit on processes may refuse it.
  static std::vector<std::string> AsOtherUser(std::vector<std::string> words, const std::string& limit = "") {
    std::vector<std::string> front = {"/usr/bin/setpriv",
                                      "--reuid=" + std::to_string(kHiddenProcUser),
                                      "--regid=" + std::to_string(kHiddenProcUser),
                                      "--clear-groups"};
    if (!limit.empty()) front.insert(front.end(), {"/usr/bin/prlimit", limit, "--"});
    if (kAddressSanitizer) {
      const char* options = std::getenv("ASAN_OPTIONS");
      front.insert(front.end(),
                   {"/usr/bin/env", std::string("ASAN_OPTIONS=") + (options != nullptr ? options : "") + ":detect_leaks=0"});
    }
    words.insert(words.begin(), front.begin(), front.end());
    return words;
  }

  ProcessResult OtherUserDevice(std::vector<std::string> words, const std::string& limit = "") {
    words.insert(words.begin(), {ProgramPath("velora-device"), "--device", device_.path().string()});
    return RunProgram(AsOtherUser(words, limit));
  }

  // Sets the soft limit on processes of the other user's process `pid` back
  // to the hard one, which it inherited from here.
  // Raises `pid`'s soft limit on processes to its hard one. By the same
  // user, as root here may lack the capability to change another user's
  // limits; from a forked child that makes two calls and no program, so that
  // it takes milliseconds under load where a start of setpriv and prlimit
  // could outlast the wait of the program it lifts.
  static void LiftLimitOnProcesses(pid_t pid) {
    const pid_t lifter = fork();
    ASSERT_NE(lifter, -1);
    if (lifter == 0) {
      rlimit processes{};
      const bool lifted = setresgid(kHiddenProcUser, kHiddenProcUser, kHiddenProcUser) == 0 &&
                          setresuid(kHiddenProcUser, kHiddenProcUser, kHiddenProcUser) == 0 &&
                          prlimit(pid, RLIMIT_NPROC, nullptr, &processes) == 0 &&
                          (processes.rlim_cur = processes.rlim_max, prlimit(pid, RLIMIT_NPROC, &processes, nullptr) == 0);
      _exit(lifted ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(lifter, &status, 0), lifter);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the limit on processes of " << pid << " stays";
  }

  // The shell under `limit`: started fully, or ended saying what ran out.
  void ExpectStartsFullyOrSaysWhatRanOut(const std::string& limit, bool mustStart) {
    const int othersTasks = TasksOf(kHiddenProcUser);
    shell_ = std::make_unique<ChildProcess>(AsOtherUser(Velora(), limit));
    if (!shell_->WaitForErrorOutput(kHomeShown)) {
      const ProcessResult ended = shell_->Wait();
      if (!mustStart && LibrariesDidNotLoad(ended)) GTEST_SKIP() << "the libraries do not load under " << limit;
      EXPECT_FALSE(mustStart) << limit << " (the user ran " << othersTasks << " other tasks):\n" << ended.err;
      ExpectEndSaysWhatRanOut(ended, limit);
      return;
    }
    // The device tool runs without the limit, but its threads count against
    // the same user's limit on processes as the shell's: it takes what room
    // the shell left, and the shell still answers.
    ProcessResult ping;
    EXPECT_TRUE(velora::testing::PollUntil([&] {
      ping = OtherUserDevice({"send", "message", "WMVeloraAppPing", "0", "5"});
      return ping.exitCode == 0 || !shell_->Running();
    })) << limit << ": " << ping.err;
    ASSERT_TRUE(shell_->Running()) << limit << ": the shell ended after its home page:\n" << shell_->Wait().err;
    EXPECT_EQ(ping.out, kPingAnswer) << limit;
    const ProcessResult close = OtherUserDevice({"send", "close"});
    EXPECT_EQ(close.exitCode, 0) << limit << ": " << close.err;
    const ProcessResult ended = shell_->Wait();
    EXPECT_EQ(ended.exitCode, 0) << limit << ":\n" << ended.err;
  }

  std::unique_ptr<ChildProcess> shell_;
};

struct LimitCase {
  const char* name;
  const char* limit;
  bool mustStart;
};

class ThreadLimitTest : public OtherUserLimitTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(ThreadLimitTest, TheShellStartsFullyOrSaysWhatRanOut) {
  // The thread sanitizer's runtime starts a thread of its own, which such a
  // limit refuses before the shell runs.
  if (kThreadSanitizer) GTEST_SKIP() << "the thread sanitizer's own thread needs room under the limit";
  ExpectStartsFullyOrSaysWhatRanOut(GetParam().limit, GetParam().mustStart);
}

// From a limit too low for any thread past the first to one the shell
// starts in: the signals' thread, the window's listener, the contacts
// store's follower, the image workers, the clock's thread ... each runs out
// at one of these.
INSTANTIATE_TEST_SUITE_P(Limits, ThreadLimitTest,
                         ::testing::Values(LimitCase{"Processes1", "--nproc=1:", false},
                                           LimitCase{"Processes2", "--nproc=2:", false},
                                           LimitCase{"Processes3", "--nproc=3:", false},
                                           LimitCase{"Processes4", "--nproc=4:", false},
                                           LimitCase{"Processes5", "--nproc=5:", false},
                                           LimitCase{"Processes6", "--nproc=6:", false},
                                           LimitCase{"Processes7", "--nproc=7:", false},
                                           LimitCase{"Processes8", "--nproc=8:", false},
                                           LimitCase{"Processes9", "--nproc=9:", false},
                                           LimitCase{"Processes10", "--nproc=10:", false},
                                           LimitCase{"Processes11", "--nproc=11:", false},
                                           LimitCase{"Processes12", "--nproc=12:", false},
                                           LimitCase{"Processes256", "--nproc=256:", true}),
                         [](const auto& info) { return std::string(info.param.name); });

class MemoryLimitTest : public OtherUserLimitTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(MemoryLimitTest, TheShellStartsFullyOrSaysWhatRanOut) {
  if (kAddressSanitizer || kThreadSanitizer) {
    GTEST_SKIP() << "a sanitizer's shadow memory takes more address space than any of these limits";
  }
  ExpectStartsFullyOrSaysWhatRanOut(GetParam().limit, GetParam().mustStart);
}

// In bytes: 60 MB, too little for the libraries and a thread's stack; 100 MB,
// where a thread of the start finds no room for its stack; then up to room
// for all.
INSTANTIATE_TEST_SUITE_P(Limits, MemoryLimitTest,
                         ::testing::Values(LimitCase{"AddressSpace60MB", "--as=62914560", false},
                                           LimitCase{"AddressSpace80MB", "--as=83886080", false},
                                           LimitCase{"AddressSpace100MB", "--as=104857600", false},
                                           LimitCase{"AddressSpace120MB", "--as=125829120", false},
                                           LimitCase{"AddressSpace150MB", "--as=157286400", false},
                                           LimitCase{"AddressSpace4GB", "--as=4294967296", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A second start beside a running shell of the same user, short of threads
// or memory: it hands its command line over, or says in one line that no
// running shell took it and what ran out. It is no shell, so it never says
// that the shell ends, and never ends as a crash (99) or an abort.
class SecondStartLimitTest : public OtherUserLimitTest, public ::testing::WithParamInterface<LimitCase> {
 protected:
  void StartShell() {
    shell_ = std::make_unique<ChildProcess>(AsOtherUser(Velora()));
    ASSERT_TRUE(shell_->WaitForErrorOutput(velora::testing::kStarted)) << shell_->ErrorOutput();
  }

  // The running shell shows the page a second start sent it, after what
  // it had said by `said`.
  bool ShellShowsFavourites(size_t said) {
    return shell_->WaitForErrorOutput(kSecondStartShown, velora::testing::TestDeadline(), said);
  }

  std::vector<std::string> SecondStart() { return Velora({"--switchtopage", "Velora://favourites.page"}); }
};

TEST_P(SecondStartLimitTest, HandsItsCommandLineOverOrSaysWhatRanOut) {
  const std::string limit = GetParam().limit;
  if (kThreadSanitizer) GTEST_SKIP() << "the thread sanitizer's own thread needs room under the limit";
  if (kAddressSanitizer && limit.rfind("--as", 0) == 0) {
    GTEST_SKIP() << "a sanitizer's shadow memory takes more address space than any of these limits";
  }
  StartShell();
  if (HasFatalFailure()) return;
  const size_t said = shell_->ErrorOutput().size();
  const ProcessResult second = RunProgram(AsOtherUser(SecondStart(), limit));
  if (LibrariesDidNotLoad(second)) GTEST_SKIP() << "the libraries do not load under " << limit;
  EXPECT_EQ(second.exitCode, 0) << limit << ":\n" << second.err;
  EXPECT_EQ(second.err.find("The shell ends"), std::string::npos) << limit << ":\n" << second.err;
  EXPECT_EQ(second.err.find("terminate called"), std::string::npos) << limit << ":\n" << second.err;
  const size_t notTaken = second.err.find(kSecondStartNotTaken);
  if (notTaken == std::string::npos) {
    EXPECT_TRUE(ShellShowsFavourites(said)) << limit << ":\n" << second.err << shell_->ErrorOutput();
    return;
  }
  const std::string line = second.err.substr(notTaken, second.err.find('\n', notTaken) - notTaken);
  EXPECT_TRUE(NamesWhatRanOut(line)) << limit << ": " << line;
  EXPECT_EQ(line.find("refused"), std::string::npos) << limit << ": " << line;
}

// No thread past its first; memory too little for a thread's stack, from
// where the start would have ended as a crash to where its window seemed
// to refuse it.
INSTANTIATE_TEST_SUITE_P(Limits, SecondStartLimitTest,
                         ::testing::Values(LimitCase{"Processes1", "--nproc=1:", false},
                                           LimitCase{"AddressSpace60MB", "--as=62914560", false},
                                           LimitCase{"AddressSpace66MB", "--as=69206016", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A second start that can start no thread looks for the shell again, as
// one out of descriptors does; once threads are back it hands over.
TEST_F(SecondStartLimitTest, ASecondStartShortOfThreadsHandsOverOnceTheyAreBack) {
  if (kThreadSanitizer) GTEST_SKIP() << "the thread sanitizer's own thread needs room under the limit";
  StartShell();
  if (HasFatalFailure()) return;
  const size_t said = shell_->ErrorOutput().size();
  ChildProcess second(AsOtherUser(SecondStart(), "--nproc=1:"));
  // It holds the name "Velora" just before it looks for the shell.
  ASSERT_TRUE(velora::testing::PollUntil([&] {
    return velora::testing::HasFileOpen(second.pid(), velora::testing::JoinedNameFile()) || !second.Running();
  }));
  ASSERT_TRUE(second.Running()) << second.Wait().err;
  LiftLimitOnProcesses(second.pid());
  const ProcessResult ended = second.Wait();
  EXPECT_EQ(ended.exitCode, 0) << ended.err;
  EXPECT_EQ(ended.err.find(kSecondStartNotTaken), std::string::npos) << ended.err;
  EXPECT_TRUE(ShellShowsFavourites(said)) << shell_->ErrorOutput();
}

// The device tool's send beside a running shell of the same user, whose
// threads count against the tool's limit: the answer, or a line that names
// what ran out.
TEST_F(OtherUserLimitTest, ASendUnderALimitOnProcessesAnswersOrSaysWhatRanOut) {
  if (kThreadSanitizer) GTEST_SKIP() << "the thread sanitizer's own thread needs room under the limit";
  shell_ = std::make_unique<ChildProcess>(AsOtherUser(Velora()));
  ASSERT_TRUE(shell_->WaitForErrorOutput(velora::testing::kStarted)) << shell_->ErrorOutput();
  const int shellTasks = TasksOf(kHiddenProcUser);
  for (int limit = 1; limit <= 20; ++limit) {
    const std::string option = "--nproc=" + std::to_string(limit) + ":" + std::to_string(limit);
    const ProcessResult sent = OtherUserDevice({"send", "message", "WMVeloraAppPing", "0", "5"}, option);
    if (sent.exitCode == 0) {
      EXPECT_EQ(sent.out, kPingAnswer) << option;
      continue;
    }
    EXPECT_EQ(sent.exitCode, 1) << option << " beside " << shellTasks << " tasks: " << sent.err;
    EXPECT_EQ(sent.err.find("terminate called"), std::string::npos) << option << ": " << sent.err;
    EXPECT_TRUE(NamesWhatRanOut(sent.err)) << option << ": " << sent.err;
  }
  ASSERT_EQ(OtherUserDevice({"send", "close"}).exitCode, 0);
  EXPECT_EQ(shell_->Wait().exitCode, 0) << shell_->ErrorOutput();
}

// At the edge of its descriptors the shell either keeps room to serve others
// once started, or ends before any program could take it for started: no
// ping is answered by a shell that then ends on its own.
class ServingRoomTest : public velora::testing::ProgramTest, public ::testing::WithParamInterface<int> {
 protected:
  void TearDown() override {
    if (shell_ != nullptr && shell_->Running()) shell_->Kill(SIGKILL);
  }

  std::unique_ptr<ChildProcess> shell_;
};

TEST_P(ServingRoomTest, AShellThatAnswersAPingIsStarted) {
  // The undefined-behaviour sanitizer checks a new object's type through a
  // pipe, which a shell out of descriptors cannot open: it then takes the
  // object for a wrong one and ends the shell.
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizers' type checks need descriptors the limit leaves none of";
  shell_ = std::make_unique<ChildProcess>(velora::testing::WithDescriptorLimit(GetParam(), Velora()));
  ProcessResult ping;
  bool answered = false;
  EXPECT_TRUE(velora::testing::PollUntil([&] {
    ping = Device({"send", "message", "WMVeloraAppPing", "0", "5"});
    answered = ping.exitCode == 0;
    return answered || !shell_->Running();
  }));
  if (!answered) {
    ExpectEndSaysWhatRanOut(shell_->Wait(), "--nofile=" + std::to_string(GetParam()));
    return;
  }
  const ProcessResult close = Device({"send", "close"});
  EXPECT_EQ(close.exitCode, 0) << "the shell ended after answering " << ping.out << close.err;
  const ProcessResult ended = shell_->Wait();
  EXPECT_EQ(ended.exitCode, 0) << ended.err;
  EXPECT_EQ(ended.err.find("the shell ends"), std::string::npos) << ended.err;
}

INSTANTIATE_TEST_SUITE_P(Limits, ServingRoomTest, ::testing::Values(33, 34, 35, 36, 37, 38, 39, 40));

}  // namespace
