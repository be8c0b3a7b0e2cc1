// A scripted connection manager for unit tests: each destination answers as
// the test says (connects by default), attempts can be held until the test
// lets them go, and every call is recorded for the test to read.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/connection_manager.h"
#include "tests/support/test_deadline.h"

namespace velora::testing {

class FakeConnectionManager : public net::ConnectionManagerApi {
 public:
  struct Outcome {
    bool ok = true;
    uint32_t status = net::kStatusConnected;
    bool handle = true;  // whether a handle comes back
  };
  struct Attempt {
    uint32_t flags;
    std::u16string destination;
    uint32_t priority;
    uint32_t param;
    std::chrono::milliseconds timeout;
    net::ConnectionHandle handle;  // what came back
    size_t releasesBefore;         // how many releases came before it
  };

  // The destination's next answers, in order; the last one repeats.
  void Script(std::u16string destination, std::vector<Outcome> outcomes);
  // Every destination fails.
  void FailAll();
  void SetProxy(std::optional<net::ProxyInfo> proxy);
  void SetApiReady(bool ready);
  // What DetailedStatus answers: the phone's links, or none (a failing query).
  void SetLinks(std::optional<std::vector<net::LinkStatus>> links);
  // Attempts wait in EstablishSync until Unhold.
  void Hold();
  void Unhold();

  // Reports a status of the connection whose request carried `param`, as
  // the platform would on its own thread.
  void Notify(uint32_t param, uint32_t status);

  std::vector<Attempt> Attempts();
  std::vector<net::ConnectionHandle> Released();
  std::vector<net::ConnectionHandle> ProxyQueries();
  // Waits until this many attempts have been made (held ones included).
  bool WaitForAttempts(size_t count, std::chrono::milliseconds timeout = TestDeadline());
  bool WaitForReleases(size_t count, std::chrono::milliseconds timeout = TestDeadline());
  // Waits until a status listener is set, or (with `set` false) cleared.
  bool WaitForListener(bool set, std::chrono::milliseconds timeout = TestDeadline());

  bool ApiReady(std::chrono::milliseconds timeout) override;
  net::EstablishResult EstablishSync(uint32_t flags, std::u16string_view destination, uint32_t priority, uint32_t param,
                                     std::chrono::milliseconds timeout) override;
  void Release(net::ConnectionHandle handle) override;
  std::optional<net::ProxyInfo> QueryProxy(net::ConnectionHandle handle) override;
  void SetStatusListener(net::StatusListener listener) override;
  std::optional<std::vector<net::LinkStatus>> DetailedStatus() override;

 private:
  // Everything above: the script, the records and the hold.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::u16string, std::deque<Outcome>> script_;
  bool failAll_ = false;
  std::optional<net::ProxyInfo> proxy_;
  bool apiReady_ = true;
  std::optional<std::vector<net::LinkStatus>> links_;
  bool held_ = false;
  net::ConnectionHandle nextHandle_ = 100;
  std::vector<Attempt> attempts_;
  std::vector<net::ConnectionHandle> released_;
  std::vector<net::ConnectionHandle> proxyQueries_;
  // Held while the listener runs, so that replacing it waits for a report.
  std::mutex listenerMutex_;
  std::condition_variable listenerChanged_;
  net::StatusListener listener_;
};

}  // namespace velora::testing
