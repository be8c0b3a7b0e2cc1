// The device's shared numbers when run/ is full or its files are damaged:
// no program dies and no number is given twice. Windows, registered
// messages and icons fail with ERROR_DISK_FULL while the numbers have no
// room, and work once room returns; a window numbers file cut while programs
// run is made again above every handle still recorded; a full z-order is
// said once and not searched again for every window.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ce/change_points.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/shared_words.h"
#include "platform/ce/icons/icons.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "platform/ce/windows/internal/foreground_record.h"
#include "platform/ce/windows/internal/window_numbers.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"
#include "tests/support/ext4_folder.h"
#include "tests/support/forked_holder.h"
#include "tests/support/listed_windows.h"
#include "tests/support/process.h"
#include "tests/support/small_filesystem.h"
#include "tests/support/test_deadline.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ForkedHolder;
using velora::testing::ListedWindows;
using velora::testing::ProgramPath;

constexpr DWORD kDiskFull = ERROR_DISK_FULL;

LRESULT TroubleProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeTroubleWindow() {
  return CreateWindowExW(0, u"Trouble", u"", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

uint64_t Value(HWND window) { return reinterpret_cast<uintptr_t>(window); }

// What a program making windows, then registering a message and numbering
// an icon, was given: each window's handle, or the error it failed with.
struct Given {
  std::vector<uint64_t> handles;
  std::vector<DWORD> windowErrors;
  UINT message = 0;
  DWORD messageError = 0;
  uint64_t icon = 0;
  DWORD iconError = 0;
};

// Makes `count` windows, destroying nine in ten once the next is made (so
// that each record stays short), then registers a new message and numbers
// a new icon: the report ForkedHolder carries back.
std::string MakeWindowsAndNumbers(int count) {
  std::ostringstream report;
  HWND previous = nullptr;
  for (int i = 0; i < count; ++i) {
    SetLastError(0);
    const HWND window = MakeTroubleWindow();
    if (window == nullptr) {
      report << "failed " << GetLastError() << "\n";
      continue;
    }
    report << "handle " << Value(window) << "\n";
    if (previous != nullptr && i % 10 != 1) DestroyWindow(previous);
    previous = window;
  }
  SetLastError(0);
  const UINT message = RegisterWindowMessageW(u"TroubleFreshMessage");
  report << "message " << message << " " << GetLastError() << "\n";
  SetLastError(0);
  const HICON icon = ce::IconForPicture(u"\\My Documents\\trouble.png");
  report << "icon " << reinterpret_cast<uintptr_t>(icon) << " " << GetLastError() << "\n";
  return report.str();
}

Given ReadGiven(const std::string& report) {
  Given given;
  std::istringstream lines(report);
  for (std::string word; lines >> word;) {
    if (word == "handle") {
      lines >> given.handles.emplace_back();
    } else if (word == "failed") {
      lines >> given.windowErrors.emplace_back();
    } else if (word == "message") {
      lines >> given.message >> given.messageError;
    } else if (word == "icon") {
      lines >> given.icon >> given.iconError;
    }
  }
  return given;
}

// A forked copy of this test that makes windows and numbers; nullopt when it
// died.
std::optional<Given> GivenToAProgram(int windows) {
  ForkedHolder program([&] { return std::optional<std::string>(MakeWindowsAndNumbers(windows)); });
  if (!program.report()) return std::nullopt;
  return ReadGiven(*program.report());
}

// The handle a test-window-peer prints on its standard error.
uint64_t PeerHandle(const std::string& errorOutput) {
  const size_t at = errorOutput.find("handle ");
  return at == std::string::npos ? 0 : std::stoull(errorOutput.substr(at + 7));
}

size_t Occurrences(const std::u16string& text, const std::u16string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class RunFolderTroubleTest : public velora::testing::DeviceTest {
 public:
  // Where run/ lies: on the file system of the test's temporary folder, or
  // on one of its own, a tmpfs or an ext4 (where a program's first write to
  // the shared words moves the file's change time).
  enum class Filesystem { kTemporaryFolder, kTmpfs, kExt4 };

 protected:
  void SetUp() override {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = TroubleProc;
    windowClass.lpszClassName = u"Trouble";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
  }
  void TearDown() override {
    ce::FailSharedWordsRoomForTest(0);
    for (const HWND window : made_) {
      if (IsWindow(window)) DestroyWindow(window);
    }
    UnregisterClassW(u"Trouble", nullptr);
  }

  HWND Make() {
    const HWND window = MakeTroubleWindow();
    if (window != nullptr) made_.push_back(window);
    return window;
  }

  // Puts run/ on the file system, before any program uses it; skips the test
  // where that cannot be done.
  void PutRunOn(Filesystem filesystem) {
    const std::filesystem::path run = device_.path() / "run";
    if (filesystem == Filesystem::kTmpfs) {
      tmpfs_.emplace(run, 4u << 20);
      if (!tmpfs_->mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    } else if (filesystem == Filesystem::kExt4) {
      ext4_.emplace(run, 16u << 20);
      if (!ext4_->mounted()) GTEST_SKIP() << ext4_->why();
    }
  }

  std::optional<velora::testing::SmallFilesystem> tmpfs_;
  std::optional<velora::testing::Ext4Folder> ext4_;
  std::vector<HWND> made_;
};

struct RunFilesystem {
  const char* name;
  RunFolderTroubleTest::Filesystem filesystem;
};

void PrintTo(const RunFilesystem& filesystem, std::ostream* out) { *out << filesystem.name; }

const RunFilesystem kRunFilesystems[] = {{"TemporaryFolder", RunFolderTroubleTest::Filesystem::kTemporaryFolder},
                                         {"Tmpfs", RunFolderTroubleTest::Filesystem::kTmpfs},
                                         {"Ext4", RunFolderTroubleTest::Filesystem::kExt4}};

TEST_F(RunFolderTroubleTest, WithoutRoomForTheNumbersCallsFailWithDiskFullAndSaySoOnce) {
  const ce::DebugOutputCapture debug(true);
  ce::FailSharedWordsRoomForTest(ENOSPC);
  for (int i = 0; i < 2; ++i) {
    SetLastError(0);
    EXPECT_EQ(Make(), nullptr);
    EXPECT_EQ(GetLastError(), kDiskFull);
    SetLastError(0);
    EXPECT_EQ(RegisterWindowMessageW(u"TroubleMessage"), 0u);
    EXPECT_EQ(GetLastError(), kDiskFull);
    SetLastError(0);
    EXPECT_EQ(ce::IconForPicture(u"\\My Documents\\trouble.png"), nullptr);
    EXPECT_EQ(GetLastError(), kDiskFull);
  }
  const std::u16string said =
      ce::Utf8ToUtf16((ce::RunDirectory() / "window_numbers").string() + ": cannot share its words: ");
  EXPECT_EQ(Occurrences(debug.Text(), said), 1u) << ce::Utf16ToUtf8(debug.Text());

  // Room again: this process's handles come from the device's count, which
  // another program's follow, never from a count of its own.
  ce::FailSharedWordsRoomForTest(0);
  const HWND own = Make();
  ASSERT_NE(own, nullptr);
  ChildProcess peer({ProgramPath("test-window-peer"), device_.path().string(), "TroublePeer", "Peer"});
  ASSERT_TRUE(peer.WaitForOutput("ready")) << peer.ErrorOutput();
  EXPECT_GT(PeerHandle(peer.ErrorOutput()), Value(own));
  EXPECT_NE(RegisterWindowMessageW(u"TroubleMessage"), 0u);
  SendMessageW(FindWindowW(u"TroublePeer", nullptr), WM_CLOSE, 0, 0);
  EXPECT_EQ(peer.Wait().exitCode, 0);
}

TEST_F(RunFolderTroubleTest, WindowsMadeWhileTheRunFolderWasFullArePublishedOnceRoomReturnsWithNoChange) {
  velora::testing::SmallFilesystem run(device_.path() / "run", 1024 * 1024);
  if (!run.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  // The window numbers are there before the folder fills, as on a phone
  // that has run a while: windows are made, only their records fail.
  GetForegroundWindow();
  ASSERT_TRUE(std::filesystem::exists(ce::RunDirectory() / "window_numbers"));
  run.Fill();
  ASSERT_NE(Make(), nullptr) << GetLastError();
  EXPECT_EQ(GetWindowRecordError(), kDiskFull);
  ChildProcess peer({ProgramPath("test-window-peer"), device_.path().string(), "TroublePeer", "Peer"});
  ASSERT_TRUE(peer.WaitForErrorOutput("handle ")) << peer.ErrorOutput();
  const HWND peerWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(PeerHandle(peer.ErrorOutput())));

  // Neither program changes a window from here on.
  run.Free();
  EXPECT_TRUE(velora::testing::PollUntil([] { return GetWindowRecordError() == ERROR_SUCCESS; }));
  EXPECT_TRUE(velora::testing::PollUntil([&] { return IsWindow(peerWindow) == TRUE; }));
  SendMessageW(peerWindow, WM_CLOSE, 0, 0);
  EXPECT_EQ(peer.Wait().exitCode, 0) << peer.ErrorOutput();
}

TEST_F(RunFolderTroubleTest, AProgramStartedOnAFullRunFolderFailsItsCallsAndLives) {
  velora::testing::SmallFilesystem run(device_.path() / "run", 1024 * 1024);
  if (!run.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  run.Fill();
  const std::optional<Given> full = GivenToAProgram(20);
  ASSERT_TRUE(full) << "the program died";
  EXPECT_TRUE(full->handles.empty());
  EXPECT_EQ(full->windowErrors, std::vector<DWORD>(20, kDiskFull));
  EXPECT_EQ(full->message, 0u);
  EXPECT_EQ(full->messageError, kDiskFull);
  EXPECT_EQ(full->icon, 0u);
  EXPECT_EQ(full->iconError, kDiskFull);

  run.Free();
  const std::optional<Given> roomy = GivenToAProgram(20);
  ASSERT_TRUE(roomy) << "the program died";
  EXPECT_EQ(roomy->handles.size(), 20u);
  EXPECT_NE(roomy->message, 0u);
  EXPECT_NE(roomy->icon, 0u);
  std::set<uint64_t> handles(roomy->handles.begin(), roomy->handles.end());
  for (int i = 0; i < 20; ++i) {
    const HWND own = Make();
    ASSERT_NE(own, nullptr);
    handles.insert(Value(own));
  }
  EXPECT_EQ(handles.size(), 40u) << "a handle was given twice";
}

TEST_F(RunFolderTroubleTest, AProgramMakingThousandsOfWindowsOnARunFolderThatFillsLives) {
  velora::testing::SmallFilesystem run(device_.path() / "run", 1024 * 1024);
  if (!run.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  // The window numbers are mapped, and so given their room, before the
  // folder fills; by a look at the foreground and not by a window, whose
  // listener thread could hold a lock across the fork that copies this
  // program and leave the copy waiting for it for ever.
  GetForegroundWindow();
  ASSERT_TRUE(std::filesystem::exists(ce::RunDirectory() / "window_numbers"));
  const UINT known = RegisterWindowMessageW(u"TroubleKnownMessage");
  ASSERT_NE(known, 0u);
  ASSERT_NE(ce::IconForPicture(u"\\My Documents\\known.png"), nullptr);
  run.Fill();
  constexpr int kWindows = 3000;
  const std::optional<Given> full = GivenToAProgram(kWindows);
  ASSERT_TRUE(full) << "the program died";
  EXPECT_EQ(full->handles.size(), size_t{kWindows}) << "the window numbers had room from the start";
  // The first names' files fit, or failed for want of room.
  EXPECT_TRUE(full->message != 0 || full->messageError == kDiskFull) << full->messageError;
  EXPECT_TRUE(full->icon != 0 || full->iconError == kDiskFull) << full->iconError;

  run.Free();
  std::set<uint64_t> handles(full->handles.begin(), full->handles.end());
  for (int i = 0; i < 20; ++i) {
    const HWND own = Make();
    ASSERT_NE(own, nullptr);
    handles.insert(Value(own));
  }
  EXPECT_EQ(handles.size(), size_t{kWindows} + 20) << "a handle was given twice";
  const UINT fresh = RegisterWindowMessageW(u"TroubleFreshMessage");
  EXPECT_NE(fresh, 0u);
  EXPECT_NE(fresh, known);
  EXPECT_EQ(RegisterWindowMessageW(u"TroubleKnownMessage"), known);
}

TEST_F(RunFolderTroubleTest, WindowNumbersCutWhileProgramsRunGiveNoHandleTwiceAndTheWindowsGoOn) {
  const HWND old = Make();
  const HWND older = Make();
  ASSERT_NE(old, nullptr);
  ASSERT_NE(older, nullptr);
  ChildProcess peer({ProgramPath("test-window-peer"), device_.path().string(), "TroublePeer", "Peer"});
  ASSERT_TRUE(peer.WaitForOutput("ready")) << peer.ErrorOutput();
  const uint64_t peerHandle = PeerHandle(peer.ErrorOutput());
  ASSERT_NE(peerHandle, 0u);
  const uint64_t highest = std::max({Value(old), Value(older), peerHandle});

  std::filesystem::resize_file(ce::RunDirectory() / "window_numbers", 0);

  const HWND made = Make();
  ASSERT_NE(made, nullptr);
  EXPECT_GT(Value(made), highest);
  ChildProcess later({ProgramPath("test-window-peer"), device_.path().string(), "TroubleLater", "Later"});
  ASSERT_TRUE(later.WaitForOutput("ready")) << later.ErrorOutput();
  const uint64_t laterHandle = PeerHandle(later.ErrorOutput());
  EXPECT_GT(laterHandle, highest) << "a new program counted again from the start";
  EXPECT_NE(laterHandle, Value(made));

  // A window whose place went with the cut takes one again when raised.
  EXPECT_TRUE(SetForegroundWindow(old));
  const std::vector<HWND> listed = ListedWindows();
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed.front(), old);
  EXPECT_TRUE(DestroyWindow(older));
  SendMessageW(reinterpret_cast<HWND>(static_cast<uintptr_t>(peerHandle)), WM_CLOSE, 0, 0);
  SendMessageW(reinterpret_cast<HWND>(static_cast<uintptr_t>(laterHandle)), WM_CLOSE, 0, 0);
  EXPECT_EQ(peer.Wait().exitCode, 0);
  EXPECT_EQ(later.Wait().exitCode, 0);
}

TEST_F(RunFolderTroubleTest, AFullZOrderIsSaidOnceAndNotSearchedAgainForEachWindow) {
  const ce::DebugOutputCapture debug(true);
  const auto self = static_cast<uint32_t>(getpid());
  // Every slot held by a running program: this one, for windows it never made.
  constexpr uint32_t kSlots = 16384;
  constexpr uint32_t kHeldHandles = 0x40000000;
  for (uint32_t i = 0; i < kSlots; ++i) {
    ASSERT_NE(ce::detail::ClaimOrderSlot({self, kHeldHandles + 4 * i}), ce::detail::kNoOrderSlot) << i;
  }
  ASSERT_NE(Make(), nullptr);
  const uint64_t probed = ce::detail::OrderSlotsProbed();
  for (int i = 0; i < 3; ++i) ASSERT_NE(Make(), nullptr);
  EXPECT_EQ(ce::detail::OrderSlotsProbed(), probed) << "the full z-order was searched again";
  EXPECT_EQ(Occurrences(debug.Text(), u"every z-order slot is held"), 1u) << ce::Utf16ToUtf8(debug.Text());

  // A slot given back is found by the next window.
  ce::detail::ReleaseOrderSlot(0, {self, kHeldHandles});
  const HWND placed = Make();
  ASSERT_NE(placed, nullptr);
  EXPECT_GT(ce::detail::OrderSlotsProbed(), probed);
  EXPECT_TRUE(SetForegroundWindow(placed));
  EXPECT_EQ(ListedWindows().front(), placed);
}

// The words' file as it was earlier, put back from outside while programs
// hold windows numbered since: whichever way it comes back, the next windows,
// of new programs and of this one, get handles no live window has.
struct PutBack {
  const char* name;
  void (*put)(const std::filesystem::path& copy, const std::filesystem::path& file);
};

void PrintTo(const PutBack& way, std::ostream* out) { *out << way.name; }

class OldWindowNumbersTest : public RunFolderTroubleTest,
                             public ::testing::WithParamInterface<std::tuple<PutBack, RunFilesystem>> {};

TEST_P(OldWindowNumbersTest, GiveNoHandleALiveWindowHas) {
  PutRunOn(std::get<RunFilesystem>(GetParam()).filesystem);
  if (IsSkipped()) return;
  const HWND first = Make();
  ASSERT_NE(first, nullptr);
  const std::filesystem::path file = ce::RunDirectory() / "window_numbers";
  // Beside it, so that it can be moved back on any file system.
  const std::filesystem::path copy = ce::RunDirectory() / "numbers copy";
  std::filesystem::copy_file(file, copy);
  std::set<uint64_t> live{Value(first)};
  std::vector<std::unique_ptr<ChildProcess>> peers;
  const auto startPeer = [&] {
    const std::string name = "OldNumbers" + std::to_string(peers.size());
    peers.push_back(std::make_unique<ChildProcess>(
        std::vector<std::string>{ProgramPath("test-window-peer"), device_.path().string(), name, name}));
    ASSERT_TRUE(peers.back()->WaitForOutput("ready")) << peers.back()->ErrorOutput();
    const uint64_t handle = PeerHandle(peers.back()->ErrorOutput());
    ASSERT_NE(handle, 0u);
    EXPECT_TRUE(live.insert(handle).second) << "handle " << handle << " given twice";
  };
  for (int i = 0; i < 3; ++i) startPeer();

  std::get<PutBack>(GetParam()).put(copy, file);

  for (int i = 0; i < 3; ++i) startPeer();
  for (int i = 0; i < 3; ++i) {
    const HWND made = Make();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(live.insert(Value(made)).second) << "handle " << Value(made) << " given twice";
  }
  for (const auto& peer : peers) {
    SendMessageW(reinterpret_cast<HWND>(static_cast<uintptr_t>(PeerHandle(peer->ErrorOutput()))), WM_CLOSE, 0, 0);
    EXPECT_EQ(peer->Wait().exitCode, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, OldWindowNumbersTest,
    ::testing::Combine(::testing::Values(PutBack{"Moved",
                              [](const std::filesystem::path& copy, const std::filesystem::path& file) {
                                std::filesystem::rename(copy, file);
                              }},
                      // Written over in place, as `cp` over it does: the same
                      // file, its old words whole, the ready word among them.
                      PutBack{"WrittenOver",
                              [](const std::filesystem::path& copy, const std::filesystem::path& file) {
                                std::ifstream old(copy, std::ios::binary);
                                const std::string bytes((std::istreambuf_iterator<char>(old)), {});
                                std::ofstream over(file, std::ios::binary | std::ios::in | std::ios::out);
                                over.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                              }}),
                       ::testing::ValuesIn(kRunFilesystems)),
    [](const auto& info) {
      return std::string(std::get<PutBack>(info.param).name) + std::get<RunFilesystem>(info.param).name;
    });

class StartingBesideOthersTest : public RunFolderTroubleTest, public ::testing::WithParamInterface<RunFilesystem> {};

// Programs that start while others hold windows find the words as the last
// raise left them, whatever their own writes to the words do to the file's
// change time: none of them raises the words again (which reads every
// program's records and looks at every slot).
TEST_P(StartingBesideOthersTest, RaiseNoWords) {
  PutRunOn(GetParam().filesystem);
  if (IsSkipped()) return;
  ASSERT_NE(Make(), nullptr);
  const std::filesystem::path file = ce::RunDirectory() / "window_numbers";
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  std::vector<std::unique_ptr<ChildProcess>> peers;
  std::set<uint64_t> handles;
  for (int i = 0; i < 3; ++i) {
    const std::string name = "Beside" + std::to_string(i);
    peers.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{
        ProgramPath("test-window-peer"), device_.path().string(), name, name, "--say-raises"}));
    ChildProcess& peer = *peers.back();
    ASSERT_TRUE(peer.WaitForOutput("ready")) << peer.ErrorOutput();
    EXPECT_NE(peer.Output().find("raises 0\n"), std::string::npos) << name << " raised the words: " << peer.Output();
    EXPECT_TRUE(handles.insert(PeerHandle(peer.ErrorOutput())).second);
  }
  const uint64_t raises = ce::SharedWordsRaisesForTest();
  ASSERT_NE(Make(), nullptr);
  EXPECT_EQ(ce::SharedWordsRaisesForTest(), raises) << "this program raised the words again after the others started";
  if (GetParam().filesystem == Filesystem::kExt4) {
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_TRUE(after.st_ctim.tv_sec != before.st_ctim.tv_sec || after.st_ctim.tv_nsec != before.st_ctim.tv_nsec)
        << "the programs' writes left the change time: nothing here is what ext4 does";
  }
  for (const auto& peer : peers) {
    SendMessageW(reinterpret_cast<HWND>(static_cast<uintptr_t>(PeerHandle(peer->ErrorOutput()))), WM_CLOSE, 0, 0);
    EXPECT_EQ(peer->Wait().exitCode, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Filesystems, StartingBesideOthersTest, ::testing::ValuesIn(kRunFilesystems),
                         [](const auto& info) { return std::string(info.param.name); });

std::atomic<uint32_t> g_slotTakerPid{0};

// Another process's claim of the slot this one just looked at: made once,
// between this claim's look and its own compare-and-swap.
void TakeTheSlotLookedAt(std::string_view point) {
  if (point != "order slot looked at") return;
  if (const uint32_t pid = g_slotTakerPid.exchange(0); pid != 0) {
    EXPECT_NE(ce::detail::ClaimOrderSlot({pid, 0x50000000}), ce::detail::kNoOrderSlot);
  }
}

// Two claims race for the one slot an ended program held: the one that loses
// finds the z-order full of running programs, and remembers so, rather than
// taking the ended program for a holder.
TEST_F(RunFolderTroubleTest, AClaimThatLosesTheLastFreeSlotToAnotherFindsTheOrderFull) {
  const auto self = static_cast<uint32_t>(getpid());
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  constexpr uint32_t kSlots = 16384;
  constexpr uint32_t kHeldHandles = 0x40000000;
  ASSERT_NE(ce::detail::ClaimOrderSlot({static_cast<uint32_t>(child), kHeldHandles}), ce::detail::kNoOrderSlot);
  for (uint32_t i = 1; i < kSlots; ++i) {
    ASSERT_NE(ce::detail::ClaimOrderSlot({self, kHeldHandles + 4 * i}), ce::detail::kNoOrderSlot) << i;
  }
  g_slotTakerPid.store(self);
  ce::SetChangePointHook(TakeTheSlotLookedAt);
  const uint32_t lost = ce::detail::ClaimOrderSlot({self, 0x60000000});
  ce::SetChangePointHook(nullptr);
  EXPECT_EQ(g_slotTakerPid.load(), 0u) << "the slot was not raced for";
  EXPECT_EQ(lost, ce::detail::kNoOrderSlot);
  const uint64_t probed = ce::detail::OrderSlotsProbed();
  EXPECT_EQ(ce::detail::ClaimOrderSlot({self, 0x60000004}), ce::detail::kNoOrderSlot);
  EXPECT_EQ(ce::detail::OrderSlotsProbed(), probed) << "the full z-order was searched again";
}

// A window brought forward while the device's words cannot be used (cut,
// and no room to make them again) does not come forward, and the caller
// learns why rather than being told it did.
TEST_F(RunFolderTroubleTest, BringingAWindowForwardWithoutTheWordsFailsWithTheReason) {
  const HWND window = Make();
  ASSERT_NE(window, nullptr);
  ce::FailSharedWordsRoomForTest(ENOSPC);
  std::filesystem::resize_file(ce::RunDirectory() / "window_numbers", 0);
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(SetForegroundWindow(window));
  EXPECT_EQ(GetLastError(), kDiskFull);
}

// What the device's window numbers answer when their words cannot be had
// gives the reason, so that "none" is not taken for an answer.
struct NumbersCall {
  const char* name;
  // Whether the call answered "none"; `error` gets its reason.
  bool (*none)(DWORD* error);
};

class WindowNumbersWithoutRoomTest : public RunFolderTroubleTest, public ::testing::WithParamInterface<NumbersCall> {};

TEST_P(WindowNumbersWithoutRoomTest, AnswerNoneWithTheReason) {
  ce::FailSharedWordsRoomForTest(ENOSPC);
  DWORD error = ERROR_SUCCESS;
  EXPECT_TRUE(GetParam().none(&error));
  EXPECT_EQ(error, kDiskFull);
  ce::FailSharedWordsRoomForTest(0);
  error = ERROR_GEN_FAILURE;
  GetParam().none(&error);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
}

constexpr ce::detail::OrderKey kSomeWindow{1, 0x10000};

INSTANTIATE_TEST_SUITE_P(
    Calls, WindowNumbersWithoutRoomTest,
    ::testing::Values(NumbersCall{"ClaimOrderSlot",
                                  [](DWORD* error) {
                                    return ce::detail::ClaimOrderSlot(kSomeWindow, error) == ce::detail::kNoOrderSlot;
                                  }},
                      NumbersCall{
                          "ReadOrderPlace",
                          [](DWORD* error) { return ce::detail::ReadOrderPlace(0, kSomeWindow, error).stamp == 0; }},
                      NumbersCall{"TakeStamps", [](DWORD* error) { return ce::detail::TakeStamps(1, error) == 0; }},
                      NumbersCall{"MoveInOrder",
                                  [](DWORD* error) {
                                    return !ce::detail::MoveInOrder(0, kSomeWindow, {false, 1}, error);
                                  }},
                      NumbersCall{"ReadForegroundRecord",
                                  [](DWORD* error) { return !ce::detail::ReadForegroundRecord(error).has_value(); }},
                      NumbersCall{"SwapForegroundRecord",
                                  [](DWORD* error) {
                                    return !ce::detail::SwapForegroundRecord({1, 0x10000}, error).has_value();
                                  }},
                      NumbersCall{"ClearForegroundRecord",
                                  [](DWORD* error) {
                                    return !ce::detail::ClearForegroundRecord(reinterpret_cast<HWND>(0x10000), error);
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
