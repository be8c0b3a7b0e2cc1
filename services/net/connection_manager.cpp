#include "services/net/connection_manager.h"

#include "foundation/dispatch/dispatcher.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/last_error.h"
#include "platform/ce/velora_assert.h"
#include "platform/ce/windows/windows.h"
#include "platform/net/device_connection_manager.h"
#include "services/net/connection_impl.h"
#include "services/net/destination_loop.h"

namespace Velora::Services {
namespace {

constexpr char16_t kWindowClass[] = u"Invisible Connection Status";
constexpr char16_t kWindowName[] = u"Invisible Connection Status Window";
constexpr DWORD kErrorClassAlreadyExists = 1410;
constexpr std::chrono::milliseconds kApiReadyWait{10000};

// Reports run under this owner id; a manager made before any dispatcher
// exists has no reports to cancel.
int32_t NewReportOwner() {
  Dispatcher* dispatcher = Dispatcher::TryInstance();
  return dispatcher != nullptr ? dispatcher->NewOwnerId() : 0;
}

// The platform's status of a connection as its requester hears it; none for
// a status that says nothing to it.
std::optional<ConnectionStatus::Value> MapPlatformStatus(uint32_t status) {
  if (status == net::kStatusConnected) return ConnectionStatus::Connected;
  if (status == net::kStatusSuspended || status == net::kStatusWaitingForPhone || status == net::kStatusPhoneOff) {
    return ConnectionStatus::Suspended;
  }
  if ((status & net::kStatusDisconnectedBits) != 0) return ConnectionStatus::Failed;
  if ((status & net::kStatusWaitingBits) != 0) return ConnectionStatus::Connecting;
  return std::nullopt;
}

// Null when the window cannot be made: the platform's reports come to the
// thread's queue all the same, so the manager goes on without it, and the
// failure is written where a developer sees it (nothing beyond this thread
// could catch it).
HWND MakeStatusWindow() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = kWindowClass;
  if (RegisterClassW(&windowClass) == 0 && GetLastError() != kErrorClassAlreadyExists) {
    OutputDebugStringW(u"Could not register window class.\n");
    return nullptr;
  }
  const HWND window =
      CreateWindowExW(0, kWindowClass, kWindowName, WS_DISABLED, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (window == nullptr) OutputDebugStringW(u"Could not create window.\n");
  return window;
}

void ConnectWorker(std::shared_ptr<ManagerCore> core, boost::intrusive_ptr<ConnectionImpl> connection) {
  const uint32_t id = connection->GetId();
  const net::ConnectionHandle handle = EstablishAnyDestination(*core->api, id);
  if (handle == net::kNoConnection) {
    PostStatusReport(core, connection, ConnectionStatus::Failed, id);
    return;
  }
  connection->SetHandle(handle);
  PostStatusReport(core, connection, ConnectionStatus::Connecting, id);
  PostStatusReport(core, connection, ConnectionStatus::Connected, id);
}

}  // namespace

ConnectionManager::ConnectionManager() : ConnectionManager(std::make_shared<net::DeviceConnectionManager>()) {}

ConnectionManager::ConnectionManager(std::shared_ptr<net::ConnectionManagerApi> api)
    : core_(std::make_shared<ManagerCore>(std::move(api), NewReportOwner())) {
  core_->api->ApiReady(kApiReadyWait);
  // The platform's reports queue for the window thread from the start, so
  // that none is lost while the thread is still making its window.
  core_->api->SetStatusListener([queue = &windowQueue_](uint32_t id, uint32_t status) {
    queue->Post(kStatusMessage, static_cast<WPARAM>(status), static_cast<LPARAM>(id));
  });
  try {
    windowThread_ = std::thread([this] { StatusWindowThread(); });
  } catch (...) {
    // No thread to be had: the platform must not post to a queue that goes.
    core_->api->SetStatusListener({});
    throw;
  }
}

ConnectionManager::~ConnectionManager() {
  {
    std::lock_guard lock(core_->mutex);
    core_->alive = false;
    core_->status.disconnect_all_slots();
  }
  if (Dispatcher* dispatcher = Dispatcher::TryInstance(); dispatcher != nullptr && core_->ownerId != 0) {
    dispatcher->Cancel(core_->ownerId);
  }
  // Once this returns the platform posts nothing more to the queue.
  core_->api->SetStatusListener({});
  windowQueue_.PostQuit(0);
  windowThread_.join();
}

boost::intrusive_ptr<IConnection> ConnectionManager::Connect() {
  VELORA_ASSERT(std::this_thread::get_id() == requester_);
  boost::intrusive_ptr<ConnectionImpl> connection(
      new ConnectionImpl(core_, nextId_++, trial_.Running(), trial_.IgnoreProxy()));
  std::thread(ConnectWorker, core_, connection).detach();
  return connection;
}

int ConnectionManager::TryAlternatePath(boost::intrusive_ptr<IConnection> connection) {
  VELORA_ASSERT(std::this_thread::get_id() == requester_);
  auto* own = dynamic_cast<ConnectionImpl*>(connection.get());
  return trial_.TryAlternatePath(own != nullptr && own->QueryProxy().has_value());
}

void ConnectionManager::ReportResult(boost::intrusive_ptr<IConnection> connection, int completed) {
  VELORA_ASSERT(std::this_thread::get_id() == requester_);
  auto* own = dynamic_cast<ConnectionImpl*>(connection.get());
  trial_.ReportResult(own != nullptr && own->IsTrial(), completed);
}

void ConnectionManager::StatusWindowThread() {
  windowQueue_.AdoptOnThisThread();
  const HWND window = MakeStatusWindow();
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.hwnd == nullptr && message.message == kStatusMessage) {
      const std::optional<ConnectionStatus::Value> status = MapPlatformStatus(static_cast<uint32_t>(message.wParam));
      if (status) PostStatusReport(core_, nullptr, *status, static_cast<uint32_t>(message.lParam));
      continue;
    }
    DispatchMessageW(&message);
  }
  if (window != nullptr) DestroyWindow(window);
}

}  // namespace Velora::Services
