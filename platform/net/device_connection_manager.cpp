/*
 * Connection manager over the device state in the registry. Each establish call reads that state
 * afresh, waits out its delay, and then either fails or records a new handle with its short name,
 * flags and param. Release and QueryProxy act only on recorded handles. A registry watch set up in
 * the constructor passes each written link to ReportLink, which tells the listener once for each
 * held connection.
 */
#include "platform/net/device_connection_manager.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/ce/text.h"
#include "platform/net/destinations.h"
#include "platform/net/net_log.h"

namespace net {
namespace {

// Up and Suspended map to their own statuses; Down, and any value outside the switch, falls
// through to disconnected.
uint32_t StatusOf(LinkState link) {
  switch (link) {
    case LinkState::Up: return kStatusConnected;
    case LinkState::Suspended: return kStatusSuspended;
    case LinkState::Down: break;
  }
  return kStatusDisconnected;
}

// A down link fails every destination; otherwise a destination fails only when its short name is
// listed in FailDestinations.
bool Failing(const DeviceNetState& state, std::string_view destination) {
  return state.link == LinkState::Down ||
         std::ranges::find(state.failingDestinations, destination) != state.failingDestinations.end();
}

}  // namespace

DeviceConnectionManager::DeviceConnectionManager() {
  {
    ce::MutexLock lock(mutex_);
    // Seeded before the watch starts, so ReportLink only reports a link that differs from the one
    // seen at construction.
    lastLink_ = ReadDeviceNetState().link;
  }
  RegistryNotifyCallback(HKEY_LOCAL_MACHINE, kDeviceNetKey, u"State", OnNetChanged, this, nullptr, &watch_);
}

DeviceConnectionManager::~DeviceConnectionManager() {
  if (watch_ != nullptr) RegistryCloseNotification(watch_);
}

// There is nothing to wait for, so the answer is ready whatever the timeout.
bool DeviceConnectionManager::ApiReady(std::chrono::milliseconds) { return true; }

EstablishResult DeviceConnectionManager::EstablishSync(uint32_t flags, std::u16string_view destination, uint32_t,
                                                       uint32_t param, std::chrono::milliseconds timeout) {
  const DeviceNetState state = ReadDeviceNetState();
  const std::optional<std::string_view> name = DestinationName(destination);
  const std::string logName(name.value_or("unknown"));
  // The delay is spent even when the attempt will fail, and it is capped by the timeout: DelayMs
  // 5000 with a 2000 ms timeout sleeps 2000 ms and then fails the test below.
  if (state.delayMs > 0) {
    std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(std::chrono::milliseconds(state.delayMs), timeout));
  }
  // An identifier with no short name is logged as "unknown" and fails. A suspended link does not
  // fail here.
  if (!name || Failing(state, *name) || std::chrono::milliseconds(state.delayMs) > timeout) {
    AppendNetLogLine(logName, flags, "failed");
    return EstablishResult{false, kNoConnection, kStatusConnectionFailed};
  }
  ConnectionHandle handle = kNoConnection;
  {
    ce::MutexLock lock(mutex_);
    // Handles count up from 1 and are never taken back into the counter, so a release does not
    // free a number for reuse.
    handle = nextHandle_++;
    held_[handle] = Held{logName, flags, param};
  }
  AppendNetLogLine(logName, flags, "ok");
  return EstablishResult{true, handle, StatusOf(state.link)};
}

void DeviceConnectionManager::Release(ConnectionHandle handle) {
  std::optional<Held> released;
  {
    ce::MutexLock lock(mutex_);
    const auto found = held_.find(handle);
    // A handle that is unknown or already released is ignored, and nothing is logged for it.
    if (found == held_.end()) return;
    released = found->second;
    held_.erase(found);
  }
  AppendNetLogLine(released->destination, released->flags, "released");
}

std::optional<ProxyInfo> DeviceConnectionManager::QueryProxy(ConnectionHandle handle) {
  {
    ce::MutexLock lock(mutex_);
    // The proxy is read after the lock is dropped, so the answer is the device's current proxy,
    // not one fixed when the connection was established.
    if (!held_.contains(handle)) return std::nullopt;
  }
  return ReadDeviceNetState().proxy;
}

void DeviceConnectionManager::SetStatusListener(StatusListener listener) {
  ce::MutexLock lock(listenerMutex_);
  listener_ = std::move(listener);
}

std::optional<std::vector<LinkStatus>> DeviceConnectionManager::DetailedStatus() { return ReadDeviceNetState().links; }

void DeviceConnectionManager::OnNetChanged(HREGNOTIFY, void* self, const BYTE* data, DWORD size) {
  // The link as this change wrote it: by the time it is delivered, later
  // changes may have been written.
  std::u16string text(size / sizeof(char16_t), u'\0');
  // With no data the text stays all nulls and so becomes empty; an odd trailing byte in size is
  // dropped by the division above.
  if (data != nullptr) std::memcpy(text.data(), data, text.size() * sizeof(char16_t));
  // Cuts the text at its first null, which removes the terminator the registry value carries.
  text.resize(std::u16string_view(text.c_str()).size());
  // Text that names no link state, including empty text, counts as up, which matches how
  // ReadDeviceNetState reads it.
  const LinkState link = ParseLinkState(ce::Utf16ToUtf8(text)).value_or(LinkState::Up);
  static_cast<DeviceConnectionManager*>(self)->ReportLink(link);
}

void DeviceConnectionManager::ReportLink(LinkState link) {
  std::vector<uint32_t> params;
  {
    ce::MutexLock lock(mutex_);
    // Repeated writes of the same link report nothing.
    if (link == lastLink_) return;
    lastLink_ = link;
    // Params are copied so that the listener runs without mutex_ held.
    for (const auto& [handle, held] : held_) params.push_back(held.param);
  }
  ce::MutexLock lock(listenerMutex_);
  if (!listener_) return;
  // Each held connection gets one call with its own param and the new status; when no connection
  // is held, the listener is not called.
  for (const uint32_t param : params) listener_(param, StatusOf(link));
}

}  // namespace net
