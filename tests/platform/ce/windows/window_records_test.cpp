// The device's windows as every process reads them from the records each
// process keeps of its own: many processes making and destroying windows at
// once get handles that all differ and leave a list of exactly the windows
// that live, and a look-up needs no descriptor per process.
#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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
  for (const auto& entry : ce::detail::ReadWindowList()) {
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
  for (const auto& program : programs) {
    ASSERT_TRUE(program->WaitForOutput("done")) << program->ErrorOutput();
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

}  // namespace
