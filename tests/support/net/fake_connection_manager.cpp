/*
 * Fakes the connection manager. Setters under mutex_ shape what EstablishSync, QueryProxy,
 * ApiReady and DetailedStatus answer, and every call is appended to a record. changed_ wakes the
 * Wait methods and held attempts. Status reports use a separate listenerMutex_, so delivering one
 * never holds the main state.
 */
#include "tests/support/net/fake_connection_manager.h"

namespace velora::testing {

void FakeConnectionManager::Script(std::u16string destination, std::vector<Outcome> outcomes) {
  std::lock_guard lock(mutex_);
  // Replaces any earlier queue for the destination.
  script_[std::move(destination)] = std::deque<Outcome>(outcomes.begin(), outcomes.end());
}

void FakeConnectionManager::FailAll() {
  std::lock_guard lock(mutex_);
  failAll_ = true;
}

void FakeConnectionManager::SetProxy(std::optional<net::ProxyInfo> proxy) {
  std::lock_guard lock(mutex_);
  proxy_ = std::move(proxy);
}

void FakeConnectionManager::SetApiReady(bool ready) {
  std::lock_guard lock(mutex_);
  apiReady_ = ready;
}

void FakeConnectionManager::SetLinks(std::optional<std::vector<net::LinkStatus>> links) {
  std::lock_guard lock(mutex_);
  links_ = std::move(links);
}

std::optional<std::vector<net::LinkStatus>> FakeConnectionManager::DetailedStatus() {
  std::lock_guard lock(mutex_);
  return links_;
}

void FakeConnectionManager::Hold() {
  std::lock_guard lock(mutex_);
  held_ = true;
}

void FakeConnectionManager::Unhold() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  // Notified after the lock is dropped; every attempt waiting in EstablishSync then returns.
  changed_.notify_all();
}

void FakeConnectionManager::Notify(uint32_t param, uint32_t status) {
  std::lock_guard lock(listenerMutex_);
  // The listener runs under listenerMutex_, so SetStatusListener waits until a report in progress
  // is done.
  if (listener_) listener_(param, status);
}

std::vector<FakeConnectionManager::Attempt> FakeConnectionManager::Attempts() {
  std::lock_guard lock(mutex_);
  return attempts_;
}

std::vector<net::ConnectionHandle> FakeConnectionManager::Released() {
  std::lock_guard lock(mutex_);
  return released_;
}

std::vector<net::ConnectionHandle> FakeConnectionManager::ProxyQueries() {
  std::lock_guard lock(mutex_);
  return proxyQueries_;
}

bool FakeConnectionManager::WaitForAttempts(size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return attempts_.size() >= count; });
}

bool FakeConnectionManager::WaitForReleases(size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return released_.size() >= count; });
}

// The timeout is ignored; the answer is what SetApiReady set last.
bool FakeConnectionManager::ApiReady(std::chrono::milliseconds) {
  std::lock_guard lock(mutex_);
  return apiReady_;
}

net::EstablishResult FakeConnectionManager::EstablishSync(uint32_t flags, std::u16string_view destination,
                                                          uint32_t priority, uint32_t param,
                                                          std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  Outcome outcome;
  // FailAll only changes the default; a destination with a script still answers from it.
  if (failAll_) outcome = Outcome{false, net::kStatusConnectionFailed, false};
  const auto scripted = script_.find(std::u16string(destination));
  if (scripted != script_.end() && !scripted->second.empty()) {
    outcome = scripted->second.front();
    // The last outcome is never popped, so it repeats: with {fail, ok} the attempts answer fail,
    // ok, ok and so on. An empty script leaves the default.
    if (scripted->second.size() > 1) scripted->second.pop_front();
  }
  // Handles count up from 100 and are used only by outcomes that give one; the rest get
  // kNoConnection.
  const net::ConnectionHandle handle = outcome.handle ? nextHandle_++ : net::kNoConnection;
  // releasesBefore records how many releases came so far, so a test can tell whether a release
  // preceded this attempt.
  attempts_.push_back(Attempt{flags, std::u16string(destination), priority, param, timeout, handle, released_.size()});
  // The attempt is recorded and announced before the hold, so WaitForAttempts counts held
  // attempts. The wait gives mutex_ up until Unhold.
  changed_.notify_all();
  changed_.wait(lock, [&] { return !held_; });
  return net::EstablishResult{outcome.ok, handle, outcome.status};
}

void FakeConnectionManager::Release(net::ConnectionHandle handle) {
  {
    std::lock_guard lock(mutex_);
    released_.push_back(handle);
  }
  changed_.notify_all();
}

std::optional<net::ProxyInfo> FakeConnectionManager::QueryProxy(net::ConnectionHandle handle) {
  std::lock_guard lock(mutex_);
  proxyQueries_.push_back(handle);
  return proxy_;
}

void FakeConnectionManager::SetStatusListener(net::StatusListener listener) {
  {
    std::lock_guard lock(listenerMutex_);
    listener_ = std::move(listener);
  }
  listenerChanged_.notify_all();
}

bool FakeConnectionManager::WaitForListener(bool set, std::chrono::milliseconds timeout) {
  std::unique_lock lock(listenerMutex_);
  // Only whether a listener is set is compared with `set`, so an empty listener counts as cleared.
  return listenerChanged_.wait_for(lock, timeout, [&] { return static_cast<bool>(listener_) == set; });
}

}  // namespace velora::testing
