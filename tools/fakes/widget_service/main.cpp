// velora-widget-service --device DIR [--mode MODE]: the widget service of
// the phone, as tools/fakes/widget_service/widget_service.h describes it,
// until SIGTERM (what `velora-device widgets stop` sends) ends it.
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "operators/names.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/kernel/uncaught_end.h"
#include "platform/ce/last_error.h"
#include "platform/ce/windows/windows.h"
#include "tools/fakes/widget_service/widget_service.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/companion_ready.h"
#include "tools/velora-device/window_options.h"

namespace {

int Fail(const std::string& what) {
  std::cerr << "velora-widget-service: " << what << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  ce::EndOnUncaught("velora-widget-service", 1);
  if (argc < 3 || std::strcmp(argv[1], "--device") != 0) return Fail("usage: --device DIR [--mode MODE]");
  ce::SetDeviceRoot(argv[2]);
  std::optional<velora::fakes::WidgetServiceMode> mode = velora::fakes::WidgetServiceMode{};
  if (argc == 5 && std::strcmp(argv[3], "--mode") == 0) {
    mode = velora::fakes::ParseWidgetServiceMode(argv[4]);
  } else if (argc != 3) {
    return Fail("usage: --device DIR [--mode MODE]");
  }
  if (!mode) return Fail("unknown mode");
  // SIGTERM is taken by a thread of its own, which asks the loop to end.
  sigset_t terminate;
  sigemptyset(&terminate);
  sigaddset(&terminate, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &terminate, nullptr);
  const UINT quit = RegisterWindowMessageW(velora::device::kCompanionQuitMessage);
  // Message 0 would take any null message for a quit.
  if (quit == 0) return Fail("cannot register the quit message" + velora::device::ErrorReason(GetLastError()));
  velora::fakes::WidgetService service(*mode);
  if (!service.Ready()) return Fail("cannot make the service's windows" + velora::device::ErrorReason(service.error()));
  const HWND control = FindWindowW(Velora::Operators::Names::kWidgetControlWindow, nullptr);
  std::thread([terminate, control, quit, &service] {
    int signal = 0;
    sigwait(&terminate, &signal);
    // A hung message lets go first, or the loop would never see the quit.
    service.ReleaseHang();
    PostMessageW(control, quit, 0, 0);
  }).detach();
  if (!velora::device::AnnounceReady("velora-widget-service")) return 1;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0 && message.message != quit) DispatchMessageW(&message);
  return 0;
}
