// The fake widget service: holds the service's control and list windows on
// the calling thread, writes every message they get to the launch journal as
// "widget MSG WPARAM LPARAM", and fills the list and icon blocks from the
// device folder fakes/widgets: "ids" (one identifier a line) or, in the raw
// mode, "block" as it is. Each icon is a plain colour made from its id; a
// widget without icon gets a block too small to hold one.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/ce/types.h"

namespace velora::fakes {

struct WidgetServiceMode {
  enum Kind { kNormal, kNoIcon, kZeros, kRaw, kHang };
  Kind kind = kNormal;
  int32_t noIconId = 0;  // kNoIcon: the widget whose icon is missing
};

// "normal", "no-icon=ID", "zeros", "raw" or "hang"; nullopt for anything else.
std::optional<WidgetServiceMode> ParseWidgetServiceMode(const std::string& text);

class WidgetService {
 public:
  explicit WidgetService(WidgetServiceMode mode);
  // Closes both windows; a hung message is let go first.
  ~WidgetService();
  WidgetService(const WidgetService&) = delete;
  WidgetService& operator=(const WidgetService&) = delete;

  // False when a window could not be made; error() then says why (the last
  // error CreateWindowExW left).
  bool Ready() const { return ready_; }
  DWORD error() const { return error_; }
  // Lets a hung message return (the hang mode holds every message until then).
  void ReleaseHang();

 private:
  HWND windows_[2] = {};  // control, list
  bool ready_ = false;
  DWORD error_ = 0;
};

// The pixel the fake icon of `id` is filled with (BGRA, little-endian).
uint32_t FakeIconPixel(int32_t id);

}  // namespace velora::fakes
