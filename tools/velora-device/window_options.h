// What `velora-device window open` asks of the companion program that holds
// a window of another of the phone's programs, shared by the device tool
// (which checks the words) and the companion (which acts on them).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velora::device {

// The companion program, beside velora-device.
inline constexpr char kWindowCompanion[] = "velora-fake-window";
// Registered message a companion ends on when `window close` asks it to.
inline constexpr char16_t kCompanionQuitMessage[] = u"VeloraFakeWindowQuit";
// What a companion prints on its standard output once its window is up.
inline constexpr char kCompanionReady[] = "ready\n";

struct WindowOpenOptions {
  std::u16string className;
  std::u16string title;
  // Owned by the shell's window, so that it comes forward with it.
  bool ownerShell = false;
  // The module file name its process reports (a CE path); the companion's own
  // when empty.
  std::u16string module;
  std::vector<std::u16string> children;
  // Stays on WM_CLOSE (and a "Dialog" on WM_COMMAND 2 and 7).
  bool ignoreClose = false;
};

// The words after "window open"; nullopt when they are not
// CLASS [--title TEXT] [--owner shell] [--module PATH] [--child CLASS]... [--ignore-close].
std::optional<WindowOpenOptions> ParseWindowOpen(const std::vector<std::string>& words);

// The journal line of a message the companion's window got: "window CLASS MSG
// WPARAM LPARAM" in decimal, a WM_COPYDATA as "window CLASS copydata WPARAM
// WORD TEXT" (the text up to its first terminator).
std::u16string WindowJournalLine(const std::u16string& className, uint32_t message, uint64_t wParam, int64_t lParam,
                                 const std::optional<std::pair<uint64_t, std::u16string>>& copyData);

}  // namespace velora::device
