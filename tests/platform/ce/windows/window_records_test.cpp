// The device's windows as every process reads them from the records each
// process keeps of its own: many processes making and destroying windows at
// once get handles that all differ and leave a list of exactly the windows
// that live, and a look-up needs no descriptor per process. A reader removes
// only the files of programs it knows have ended, and a look-up it cannot
// carry out says so instead of finding no window.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/kernel/pid_namespace.h"
#include "platform/ce/kernel/private_folder_writers.h"
#include "platform/ce/kernel/process_start.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "platform/ce/windows/internal/window_link.h"
#include "platform/ce/windows/internal/window_list.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProgramPath;

// The numbers a program printed after `word` on lines of their own.
std::vector<uintptr_t> NumbersAfter(const std::string& output, const std::string& word) {
  std::vector<uintptr_t> numbers;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(word + " ", 0) == 0) numbers.push_back(std::stoull(line.substr(word.size() + 1)));
  }
  return numbers;
}

// The device's list read once: each window's class by EnumWindows and
// GetClassNameW would read it once a window.
std::set<uintptr_t> ChurnWindowsListed() {
  std::set<uintptr_t> listed;
  for (const auto& entry : ce::detail::ReadWindowList().entries) {
    if (entry.className == u"Churn") listed.insert(entry.window.handle);
  }
  return listed;
}

using WindowRecordsTest = velora::testing::DeviceTest;

TEST_F(WindowRecordsTest, ProcessesMakingAndDestroyingWindowsAtOnceGetDistinctHandlesAndAListOfTheLiving) {
  constexpr int kPrograms = 8;
  constexpr int kWindowsEach = 1000;
  std::vector<std::unique_ptr<ChildProcess>> programs;
  for (int i = 0; i < kPrograms; ++i) {
    programs.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{
        ProgramPath("test-change-stopper"), device_.path().string(), "none", "churn", std::to_string(kWindowsEach)}));
  }
  std::set<uintptr_t> every;
  std::set<uintptr_t> living;
  size_t given = 0;
  // Eight thousand windows, each made and destroyed with its record written
  // again, beside the rest of a sanitized suite took up to about a minute on
  // a loaded machine: the wait is longer than a test's usual, inside the
  // test runner's own limit.
  const auto churnWait = velora::testing::TestDeadline() * 5 / 3;
  for (const auto& program : programs) {
    ASSERT_TRUE(program->WaitForOutput("done", churnWait)) << program->ErrorOutput();
    for (const char* word : {"live", "gone"}) {
      for (const uintptr_t handle : NumbersAfter(program->Output(), word)) {
        every.insert(handle);
        ++given;
        if (std::string(word) == "live") living.insert(handle);
      }
    }
  }
  EXPECT_EQ(given, size_t{kPrograms} * kWindowsEach);
  EXPECT_EQ(every.size(), given) << "a handle was given twice";
  EXPECT_EQ(ChurnWindowsListed(), living);
  for (const uintptr_t handle : {*living.begin(), *living.rbegin()}) {
    EXPECT_TRUE(IsWindow(reinterpret_cast<HWND>(handle))) << handle;
  }

  programs.front()->Kill(SIGKILL);
  programs.front()->Wait();
  for (const uintptr_t handle : NumbersAfter(programs.front()->Output(), "live")) living.erase(handle);
  EXPECT_EQ(ChurnWindowsListed(), living) << "an ended program's windows are gone";
}

TEST_F(WindowRecordsTest, ACallerWithFewDescriptorsFindsTheWindowOfTheLastOfManyPrograms) {
  constexpr int kPrograms = 40;
  std::vector<std::unique_ptr<ChildProcess>> peers;
  for (int i = 0; i < kPrograms; ++i) {
    peers.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{
        ProgramPath("test-window-peer"), device_.path().string(), "Peer" + std::to_string(i), "Many"}));
  }
  for (const auto& peer : peers) ASSERT_TRUE(peer->WaitForOutput("ready")) << peer->ErrorOutput();
  const std::string last = "Peer" + std::to_string(kPrograms - 1);
  const HWND expected = FindWindowW(std::u16string(last.begin(), last.end()).c_str(), nullptr);
  ASSERT_NE(expected, nullptr);
  const auto found =
      velora::testing::RunProgram({ProgramPath("test-change-stopper"), device_.path().string(), "none", "find", last});
  ASSERT_EQ(found.exitCode, 0) << found.err;
  EXPECT_EQ(NumbersAfter(found.out, "found"), std::vector<uintptr_t>{reinterpret_cast<uintptr_t>(expected)});
  for (const auto& peer : peers) peer->Kill(SIGTERM);
}

LRESULT OutlivingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) return static_cast<LRESULT>(wParam) * 2;
  return DefWindowProcW(window, message, wParam, lParam);
}

// A device root's handle count starts afresh, but a window this process made
// on another root still has its handle here: a new window never takes it.
TEST_F(WindowRecordsTest, AWindowThatOutlivesItsDeviceRootKeepsItsHandleApartFromNewOnes) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = OutlivingProc;
  windowClass.lpszClassName = u"Outliving";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  const HWND older = CreateWindowExW(0, u"Outliving", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  HWND newer = nullptr;
  {
    velora::testing::TempDeviceRoot next;
    newer = CreateWindowExW(0, u"Outliving", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(newer, older);
    EXPECT_EQ(SendMessageW(newer, WM_USER, 4, 0), 8);
    EXPECT_EQ(SendMessageW(older, WM_USER, 5, 0), 10);
    DestroyWindow(newer);
  }
  DestroyWindow(older);
  UnregisterClassW(u"Outliving", nullptr);
}

std::filesystem::path WindowsFolder() { return ce::RunDirectory() / "windows"; }

// The names run/windows holds.
std::set<std::string> FilesOfWindowsFolder() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(WindowsFolder())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// What a process of this pid namespace names its files with: its pid and start.
std::string NameOf(pid_t pid, uint64_t start) {
  return ce::NameOf(ce::FolderWriter{pid, start, ce::OwnPidNamespace()});
}

std::string NameOfRunning(pid_t pid) {
  const ce::ProcessStart process = ce::ReadProcessStart(pid);
  EXPECT_TRUE(process.running()) << pid;
  return NameOf(pid, process.start);
}

HWND WindowOf(const std::string& className) { return FindWindowW(ce::Utf8ToUtf16(className).c_str(), nullptr); }

void Plant(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
}

// Peers of class Peer0, Peer1 ..., each answering WM_USER + 2 with wParam +
// lParam.
std::vector<std::unique_ptr<ChildProcess>> StartPeers(const std::filesystem::path& device, int count) {
  std::vector<std::unique_ptr<ChildProcess>> peers;
  for (int i = 0; i < count; ++i) {
    peers.push_back(std::make_unique<ChildProcess>(
        std::vector<std::string>{ProgramPath("test-window-peer"), device.string(), "Peer" + std::to_string(i), "t"}));
  }
  for (const auto& peer : peers) EXPECT_TRUE(peer->WaitForOutput("ready")) << peer->ErrorOutput();
  return peers;
}

struct ShortReader {
  const char* name;
  const char* freeDescriptors;
};

class ShortReaderTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<ShortReader> {};

// With one descriptor the reader opens the folder but cannot look at the
// processes; with none it cannot open the folder.
TEST_P(ShortReaderTest, FailsItsLookUpWithTheErrorAndLeavesEveryOtherProgramReachable) {
  const auto peers = StartPeers(device_.path(), 2);
  const std::set<std::string> before = FilesOfWindowsFolder();
  ASSERT_EQ(before.size(), 4u) << "a record and a socket a peer";
  const auto found = velora::testing::RunProgram({ProgramPath("test-change-stopper"),
                                                  device_.path().string(),
                                                  "none",
                                                  "find",
                                                  "Peer1",
                                                  GetParam().freeDescriptors});
  ASSERT_EQ(found.exitCode, 0) << found.err;
  EXPECT_EQ(NumbersAfter(found.out, "found"), std::vector<uintptr_t>{0});
  EXPECT_EQ(NumbersAfter(found.out, "error"), std::vector<uintptr_t>{ERROR_TOO_MANY_OPEN_FILES});
  EXPECT_EQ(FilesOfWindowsFolder(), before);
  for (const char* peer : {"Peer0", "Peer1"}) {
    const HWND window = WindowOf(peer);
    ASSERT_NE(window, nullptr) << peer;
    EXPECT_EQ(SendMessageW(window, WM_USER + 2, 3, 4), 7) << peer;
  }
  for (const auto& peer : peers) peer->Kill(SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Descriptors, ShortReaderTest,
                         ::testing::Values(ShortReader{"NoneFree", "0"}, ShortReader{"OneFree", "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A window brought forward by a process that cannot read the device's
// windows stays where it was, and the call says why rather than passing for
// done.
TEST_F(WindowRecordsTest, BringingAWindowForwardWithoutDescriptorsFailsWithTheReasonAndMovesNothing) {
  const auto raised = velora::testing::RunProgram(
      {ProgramPath("test-change-stopper"), device_.path().string(), "none", "raise", "Raised"});
  ASSERT_EQ(raised.exitCode, 0) << raised.err;
  EXPECT_EQ(NumbersAfter(raised.out, "raised"), std::vector<uintptr_t>{FALSE});
  EXPECT_EQ(NumbersAfter(raised.out, "error"), std::vector<uintptr_t>{ERROR_TOO_MANY_OPEN_FILES});
  EXPECT_EQ(NumbersAfter(raised.out, "top"), std::vector<uintptr_t>{2}) << raised.out;
}

TEST_F(WindowRecordsTest, AProgramWhoseFirstWindowCameWhileItWasOutOfDescriptorsIsListedOnceItMakesAnother) {
  ChildProcess program({ProgramPath("test-change-stopper"), device_.path().string(), "none", "starve", "Starved"});
  ASSERT_TRUE(program.WaitForOutput("second")) << program.ErrorOutput();
  EXPECT_EQ(NumbersAfter(program.Output(), "first"), std::vector<uintptr_t>{ERROR_TOO_MANY_OPEN_FILES});
  EXPECT_EQ(NumbersAfter(program.Output(), "second"), std::vector<uintptr_t>{ERROR_SUCCESS});
  const HWND first = FindWindowW(u"Starved", nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(FindWindowW(u"Starved2", nullptr), nullptr);
  DWORD_PTR answer = 1;
  EXPECT_TRUE(SendMessageTimeoutW(first, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer)) << GetLastError();
  EXPECT_TRUE(PostMessageW(first, WM_CLOSE, 0, 0));
  EXPECT_EQ(program.Wait().exitCode, 0);
}

// A program whose first listener could not bind its socket (a folder holds
// the name it is bound under first) has its window listed and a retry armed.
// The retry then meets a shortage of threads, and in one case the program
// makes a second window meanwhile, which is refused. The listener that could
// not start takes only its own files with it: once threads are back, the
// program is listed with its first window alone and answers.
struct ShortListenerStart {
  const char* name;
  bool secondWindow;  // a second top-level window is made while no thread can start
};

void PrintTo(const ShortListenerStart& start, std::ostream* out) { *out << start.name; }

class ShortListenerStartTest : public velora::testing::DeviceTest,
                               public ::testing::WithParamInterface<ShortListenerStart> {};

TEST_P(ShortListenerStartTest, LeavesTheProgramListedAndReachedOnceThreadsAreBack) {
  const std::filesystem::path refuseFlag = device_.path() / "refuse-threads";
  const std::filesystem::path secondFlag = device_.path() / "second-window";
  std::vector<std::string> argv = {ProgramPath("test-window-peer"), device_.path().string(), "VeloraPeer", "Start",
                                   "--refuse-threads-while", refuseFlag.string(), "--staging-taken"};
  if (GetParam().secondWindow) argv.insert(argv.end(), {"--second-window-when", secondFlag.string()});
  ChildProcess peer(argv);
  if (!peer.WaitForOutput("unreachable ")) {
    const std::string err = peer.Wait().err;
    if (err.find("cannot refuse threads") != std::string::npos) GTEST_SKIP() << err;
    FAIL() << err;
  }
  const std::string shortage = "unreachable " + std::to_string(ERROR_MAX_THRDS_REACHED) + "\n";
  ASSERT_EQ(peer.Output().find(shortage), std::string::npos) << peer.Output();

  std::ofstream(refuseFlag) << "";
  std::filesystem::remove(ce::detail::WindowSocketPath(peer.pid()).string() + ".new");
  if (GetParam().secondWindow) {
    std::ofstream(secondFlag) << "";
    ASSERT_TRUE(peer.WaitForOutput("second refused " + std::to_string(ERROR_MAX_THRDS_REACHED) + "\n"))
        << peer.Output();
  }
  ASSERT_TRUE(peer.WaitForOutput(shortage)) << peer.Output();
  std::filesystem::remove(refuseFlag);
  ASSERT_TRUE(peer.WaitForOutput("ready\n")) << peer.Output();

  const HWND window = FindWindowW(u"VeloraPeer", u"Start");
  ASSERT_NE(window, nullptr) << GetLastError();
  EXPECT_EQ(SendMessageW(window, WM_USER + 2, 2, 3), 5) << GetLastError();
  EXPECT_EQ(FindWindowW(u"VeloraPeer", u"Second"), nullptr);
  EXPECT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
  EXPECT_EQ(peer.Wait().exitCode, 0) << peer.ErrorOutput();
}

INSTANTIATE_TEST_SUITE_P(Retries, ShortListenerStartTest,
                         ::testing::Values(ShortListenerStart{"ARetryAlone", false},
                                           ShortListenerStart{"ASecondWindowMeanwhile", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pid read from a file name may belong to a later process by now: the
// reader takes a file for an ended writer's only when the process has gone
// or runs with another start.
TEST_F(WindowRecordsTest, AReaderRemovesTheFilesOfEndedWritersAndNoOthers) {
  const auto peers = StartPeers(device_.path(), 1);
  const pid_t pid = peers[0]->pid();
  const ce::ProcessStart peer = ce::ReadProcessStart(pid);
  ASSERT_TRUE(peer.running());
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
  std::set<std::string> planted;
  for (const std::string& writer : {NameOf(pid, peer.start + 1), NameOf(ended, 1)}) {
    for (const char* kind : {".windows", ".windows.Ab12Cd", ".sock", ".sock.new"}) planted.insert(writer + kind);
  }
  const std::set<std::string> strangers = {
      "notes.txt", NameOf(pid, peer.start + 1), NameOf(1, 1) + ".other", "x" + NameOf(1, 1) + ".sock"};
  for (const std::string& name : planted) Plant(WindowsFolder() / name, "left over");
  for (const std::string& name : strangers) Plant(WindowsFolder() / name, "not ours");

  const HWND window = WindowOf("Peer0");
  ASSERT_NE(window, nullptr);
  const std::set<std::string> peerFiles = {NameOf(pid, peer.start) + ".windows", NameOf(pid, peer.start) + ".sock"};
  std::set<std::string> left = peerFiles;
  left.insert(strangers.begin(), strangers.end());
  EXPECT_EQ(FilesOfWindowsFolder(), left);
  EXPECT_EQ(ce::detail::WindowSocketPath(pid), WindowsFolder() / (NameOf(pid, peer.start) + ".sock"));
  EXPECT_EQ(SendMessageW(window, WM_USER + 2, 3, 4), 7);
  peers[0]->Kill(SIGTERM);
}

// How many lines of the debug output name the path.
size_t LinesNaming(const std::u16string& text, const std::filesystem::path& path) {
  const std::u16string name = ce::Utf8ToUtf16(path.string());
  size_t lines = 0;
  for (size_t at = text.find(name); at != std::u16string::npos; at = text.find(name, at + name.size())) ++lines;
  return lines;
}

struct Damage {
  const char* name;
  // Puts something that is no record at the path.
  void (*make)(const std::filesystem::path& path);
};

class DamagedRecordTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<Damage> {};

// Each damage is named once however often it is met, and again once the
// file changes; the other programs' windows are still found meanwhile.
TEST_P(DamagedRecordTest, IsNamedOnceAndLeavesTheOtherRecordsRead) {
  const auto peers = StartPeers(device_.path(), 2);
  const std::filesystem::path record = WindowsFolder() / (NameOfRunning(peers[1]->pid()) + ".windows");
  ASSERT_TRUE(std::filesystem::exists(record));
  ce::DebugOutputCapture capture(true);
  GetParam().make(record);
  for (int lookUp = 0; lookUp < 3; ++lookUp) {
    EXPECT_NE(WindowOf("Peer0"), nullptr);
    EXPECT_EQ(WindowOf("Peer1"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  }
  EXPECT_EQ(LinesNaming(capture.Text(), record), 1u) << ce::Utf16ToUtf8(capture.Text());
  std::filesystem::remove_all(record);
  Plant(record, "other bytes, of another length");
  for (int lookUp = 0; lookUp < 3; ++lookUp) EXPECT_EQ(WindowOf("Peer1"), nullptr);
  EXPECT_EQ(LinesNaming(capture.Text(), record), 2u) << ce::Utf16ToUtf8(capture.Text());
  for (const auto& peer : peers) peer->Kill(SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(
    Damages,
    DamagedRecordTest,
    ::testing::Values(
        Damage{"Garbage", [](const std::filesystem::path& path) { Plant(path, "garbage"); }},
        Damage{"Link",
               [](const std::filesystem::path& path) {
                 const auto copy = path.parent_path().parent_path() / "record copy";
                 std::filesystem::copy_file(path, copy);
                 std::filesystem::remove(path);
                 std::filesystem::create_symlink(copy, path);
               }},
        Damage{"Folder",
               [](const std::filesystem::path& path) {
                 std::filesystem::remove(path);
                 std::filesystem::create_directory(path);
               }},
        // Opened as a file, a FIFO would hold every look-up until a writer came.
        Damage{"Fifo",
               [](const std::filesystem::path& path) {
                 std::filesystem::remove(path);
                 ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
               }}),
    [](const auto& info) { return std::string(info.param.name); });

class WindowsFolderTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(WindowsFolderTest, ThatIsNoPrivateFolderIsNamedOnce) {
  std::filesystem::create_directories(ce::RunDirectory());
  std::filesystem::remove_all(WindowsFolder());
  ce::DebugOutputCapture capture(true);
  GetParam().make(WindowsFolder());
  for (int lookUp = 0; lookUp < 3; ++lookUp) {
    EXPECT_EQ(FindWindowW(u"Anything", nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  }
  EXPECT_EQ(LinesNaming(capture.Text(), WindowsFolder()), 1u) << ce::Utf16ToUtf8(capture.Text());
}

INSTANTIATE_TEST_SUITE_P(Replacements, WindowsFolderTest,
                         ::testing::Values(Damage{"File",
                                                  [](const std::filesystem::path& path) { Plant(path, "no folder"); }},
                                           Damage{"Link",
                                                  [](const std::filesystem::path& path) {
                                                    const auto real = path.parent_path() / "real windows";
                                                    std::filesystem::create_directory(real);
                                                    std::filesystem::permissions(real,
                                                                                 std::filesystem::perms::owner_all);
                                                    std::filesystem::create_symlink(real, path);
                                                  }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
