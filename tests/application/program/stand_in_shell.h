// A stand-in first instance of the shell in the test process: a window of the
// shell's class on a thread of its own that records every command line
// handed to it, so that a started second instance has somewhere to hand its
// own. One at a time: the window procedure finds it through a global.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "application/window/window_messages.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/test_deadline.h"

namespace velora::testing {

// One WM_COPYDATA as the stand-in received it.
struct HandedOver {
  ULONG_PTR dataWord = 0;
  DWORD byteCount = 0;
  std::u16string text;
};

class StandInShell {
 public:
  StandInShell() : thread_([this] { Run(); }) {
    EXPECT_TRUE(PollUntil([this] { return started_.load(); }));
    EXPECT_NE(window_.load(), nullptr) << "the stand-in's window";
  }

  ~StandInShell() {
    stop_ = true;
    if (window_.load() != nullptr) PostMessageW(window_, WM_NULL, 0, 0);
    thread_.join();
  }

  StandInShell(const StandInShell&) = delete;
  StandInShell& operator=(const StandInShell&) = delete;

  std::vector<HandedOver> Received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  static std::atomic<StandInShell*>& Live() {
    static std::atomic<StandInShell*> live{nullptr};
    return live;
  }

  static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_COPYDATA) return DefWindowProcW(window, message, wParam, lParam);
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    StandInShell& shell = *Live().load();
    std::lock_guard lock(shell.mutex_);
    shell.received_.push_back(HandedOver{
        data->dwData, data->cbData, std::u16string(static_cast<const char16_t*>(data->lpData), data->cbData / 2)});
    return 0;
  }

  void Run() {
    Live() = this;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.lpszClassName = Velora::WindowMessages::kClassName;
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(
        0, Velora::WindowMessages::kClassName, u"Start", 0, 0, 52, 480, 536, nullptr, nullptr, nullptr, nullptr);
    window_ = window;
    started_ = true;
    MSG message;
    while (window != nullptr && !stop_ && GetMessageW(&message, nullptr, 0, 0)) DispatchMessageW(&message);
    DestroyWindow(window);
    UnregisterClassW(Velora::WindowMessages::kClassName, nullptr);
    Live() = nullptr;
  }

  std::mutex mutex_;  // received_, written by the window's thread
  std::vector<HandedOver> received_;
  std::atomic<bool> started_{false};
  std::atomic<bool> stop_{false};
  std::atomic<HWND> window_{nullptr};
  std::thread thread_;
};

}  // namespace velora::testing
