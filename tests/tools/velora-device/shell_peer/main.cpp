// A stand-in for the running shell, for tests of `velora-device send`: one
// top-level window of the given class (by default the shell's). Says "ready"
// once the window can be found, then prints each message its window receives
// as "<message> <wParam> <lParam>" in decimal, answers each with
// lParam - wParam, and ends with exit code 0 once WM_CLOSE destroyed the
// window. A WM_COPYDATA is printed with what it points at instead,
// "74 <wParam> data <data word> <byte count> <bytes as UTF-16 text>", and
// answered with its byte count. With --no-loop it never takes a message (a
// shell that hangs).
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "application/window/window_messages.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/text.h"
#include "platform/ce/windows/windows.h"

namespace {

bool g_ready = false;

LRESULT PeerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!g_ready) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_COPYDATA) {
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const std::u16string text =
        copy->cbData == 0 ? std::u16string()
                          : std::u16string(static_cast<const char16_t*>(copy->lpData), copy->cbData / sizeof(char16_t));
    std::printf("%u %ju data %ju %u %s\n",
                message,
                static_cast<uintmax_t>(wParam),
                static_cast<uintmax_t>(copy->dwData),
                copy->cbData,
                ce::Utf16ToUtf8(text).c_str());
    std::fflush(stdout);
    return copy->cbData;
  }
  std::printf("%u %ju %jd\n", message, static_cast<uintmax_t>(wParam), static_cast<intmax_t>(lParam));
  std::fflush(stdout);
  if (message == WM_CLOSE) DestroyWindow(window);
  if (message == WM_DESTROY) PostQuitMessage(0);
  return static_cast<LRESULT>(static_cast<WPARAM>(lParam) - wParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: test-shell-peer DEVICE_ROOT [--class NAME] [--no-loop]\n");
    return 2;
  }
  ce::SetDeviceRoot(argv[1]);
  std::u16string className = Velora::WindowMessages::kClassName;
  bool loop = true;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-loop") == 0) {
      loop = false;
    } else if (std::strcmp(argv[i], "--class") == 0 && i + 1 < argc) {
      className = ce::Utf8ToUtf16(argv[++i]);
    }
  }
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = PeerProc;
  windowClass.lpszClassName = className.c_str();
  if (RegisterClassW(&windowClass) == 0 ||
      CreateWindowExW(0, className.c_str(), u"Peer", 0, 0, 0, 480, 536, nullptr, nullptr, nullptr, nullptr) ==
          nullptr) {
    return 1;
  }
  g_ready = true;
  std::puts("ready");
  std::fflush(stdout);
  if (!loop) {
    for (;;) pause();
  }
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
