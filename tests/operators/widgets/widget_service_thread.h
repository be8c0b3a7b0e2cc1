// The fake widget service on a thread of the test's own process: its two
// windows answer the client's messages as the fake program does, reading
// the test device's fakes/widgets folder.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "operators/names.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/windows/windows.h"
#include "tools/fakes/widget_service/widget_service.h"

namespace velora::testing {

class WidgetServiceThread {
 public:
  explicit WidgetServiceThread(fakes::WidgetServiceMode mode = {}) {
    std::promise<fakes::WidgetService*> started;
    auto ready = started.get_future();
    thread_ = std::thread([this, mode, &started] {
      fakes::WidgetService service(mode);
      started.set_value(service.Ready() ? &service : nullptr);
      MSG message;
      while (!stopping_ && GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    });
    service_ = ready.get();
  }
  ~WidgetServiceThread() {
    stopping_ = true;
    if (service_ != nullptr) service_->ReleaseHang();
    // Wakes the loop, which then sees the stop.
    PostMessageW(FindWindowW(Velora::Operators::Names::kWidgetControlWindow, nullptr), WM_NULL, 0, 0);
    thread_.join();
  }
  WidgetServiceThread(const WidgetServiceThread&) = delete;
  WidgetServiceThread& operator=(const WidgetServiceThread&) = delete;

  bool Ready() const { return service_ != nullptr; }

  // The identifiers the service lists, in order.
  static void List(const std::vector<int32_t>& ids) {
    const auto folder = ce::DeviceRoot() / Velora::Operators::Names::kWidgetFakeFolder;
    std::filesystem::create_directories(folder);
    std::ofstream file(folder / "ids");
    for (const int32_t id : ids) file << id << "\n";
  }

 private:
  std::atomic<bool> stopping_{false};
  fakes::WidgetService* service_ = nullptr;
  std::thread thread_;
};

}  // namespace velora::testing
