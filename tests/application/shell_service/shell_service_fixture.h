// The shell service on a fresh device root: its "Shell" channel read back,
// the launch journal read as lines, and windows of other programs stood in
// for by windows of this thread that note every message they get.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "application/shell_service/shell.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/text.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/log_capture.h"

namespace velora::testing {

// A message a companion's window got: "MSG WPARAM LPARAM", or for
// WM_COPYDATA "copydata WPARAM WORD TEXT" with the text up to its terminator
// and the byte count.
class CompanionWindow {
 public:
  CompanionWindow(const std::u16string& className, const std::u16string& title) : className_(className) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.lpszClassName = className_.c_str();
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(
        0, className_.c_str(), title.c_str(), WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    Seen()[window_] = {};
  }
  ~CompanionWindow() {
    DestroyWindow(window_);
    UnregisterClassW(className_.c_str(), nullptr);
    Seen().erase(window_);
  }
  CompanionWindow(const CompanionWindow&) = delete;
  CompanionWindow& operator=(const CompanionWindow&) = delete;

  HWND Handle() const { return window_; }
  // What it got, posted messages included.
  std::vector<std::string> Messages() {
    MSG message;
    while (PeekMessageW(&message, window_, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    return Seen()[window_];
  }

 private:
  static std::map<HWND, std::vector<std::string>>& Seen() {
    static std::map<HWND, std::vector<std::string>> seen;
    return seen;
  }
  static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto found = Seen().find(window);
    if (found == Seen().end() || message == WM_CREATE || message == WM_DESTROY || message == WM_PAINT ||
        message == WM_ACTIVATE || message == WM_NCACTIVATE || message == WM_SIZE || message == WM_MOVE) {
      return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_COPYDATA) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      const std::u16string text(static_cast<const char16_t*>(data->lpData), data->cbData / 2);
      found->second.push_back("copydata " + std::to_string(wParam) + " " + std::to_string(data->dwData) + " " +
                              std::to_string(data->cbData) + " " + ce::Utf16ToUtf8(text.substr(0, text.find(u'\0'))));
      return TRUE;
    }
    found->second.push_back(std::to_string(message) + " " + std::to_string(wParam) + " " + std::to_string(lParam));
    return 0;
  }

  std::u16string className_;
  HWND window_ = nullptr;
};

class ShellServiceTest : public DeviceTest {
 protected:
  ShellServiceTest() { Velora::Services::Shell::SetLog(log_.Channel(u"Shell")); }
  ~ShellServiceTest() override { Velora::Services::Shell::SetLog(nullptr); }

  static std::vector<std::string> Journal() { return ce::ReadJournalLines().value_or(std::vector<std::string>{}); }

  // The channel's texts with the tick count of timed lines left out.
  std::vector<std::string> ShellLines() {
    std::vector<std::string> lines;
    for (const LogLine& line : log_.Lines()) {
      std::string text = ce::Utf16ToUtf8(line.text);
      const std::string timed = "[Velora][Shell][";
      if (text.starts_with(timed)) text = "[Velora][Shell][T" + text.substr(text.find(']', timed.size()));
      lines.push_back(text);
    }
    return lines;
  }

  LogCapture log_;
};

}  // namespace velora::testing
