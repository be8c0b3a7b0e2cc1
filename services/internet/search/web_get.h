// The download of suggestions for one suggestion list object, on its
// workers' threads: a data connection, then one GET of the suggestion
// server over a session kept from one request to the next, the status
// checked against the back-off, and at most 2047 bytes of the reply parsed.
// One download runs at a time; a worker that waited for another finds out
// then whether its request is still current, and every step that touches
// the network or the list tests it again.
#pragma once

#include <boost/intrusive_ptr.hpp>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/strings/bstring.h"
#include "platform/net/sync_http_session.h"
#include "services/internet/search/back_off.h"
#include "services/internet/search/search_owner.h"
#include "services/net/connection.h"

namespace Velora::Services::google_suggestion {

class WebGet {
 public:
  static constexpr size_t kMaxReply = 2047;
  // How often a session that cannot be opened is tried again, each time on
  // a new data connection.
  static constexpr int32_t kOpenRetries = 3;

  // A session on the origin, or none when it cannot be opened.
  using SessionOpener = std::function<std::unique_ptr<net::SyncHttpSession>(const std::string& origin)>;

  // `monotonicSeconds` is the back-off's clock.
  WebGet(std::shared_ptr<ISearchOwner> owner, Velora::string suggestBase, Velora::string suggest,
         std::function<uint64_t()> monotonicSeconds, SessionOpener openSession);

  // Whether a data connection has been reported up; the UI thread asks for
  // one (and hands it over here) while it is not.
  bool Connected() const;
  // The connection the UI thread asked for last, and its reports as the UI
  // thread hears them: the next download waits for the first that settles
  // it. Reports of earlier connections are passed over.
  void ExpectConnection(boost::intrusive_ptr<IConnection> connection);
  void ConnectionReport(const IConnection* connection, ConnectionStatus::Value status);
  // The list object is gone: a worker waiting for a connection gives up
  // (the reports it waits for would never come).
  void Abandon();
  // Consecutive server errors so far.
  uint32_t Failures();

  // Worker entry point, run on a thread of its own for request n (or after
  // the history part, FilterList2): fetches the suggestions for the owner's
  // query text and hands them to the owner. Nothing is handed over while
  // the server is left alone after its errors, without a connection, after
  // a failed request or a server error, or once n is no longer current.
  void Download(uint32_t n);

 private:
  // The request of step "WebRequest" and the reply's reading.
  void WebRequest(uint32_t n);
  // Opens the session, on a new data connection each time it cannot be;
  // false when n went stale or it could not be opened.
  bool OpenSession(uint32_t n);
  std::optional<std::vector<Velora::string>> ParseJSON(uint32_t n, std::string_view reply);
  // Whether n is current; the request's stale line when it is not.
  bool StillCurrent(uint32_t n);
  // Whether the server answered with a server error; the back-off counts it.
  bool ServerError(uint32_t status);
  bool WaitForConnection();
  // Asks the owner for a new connection and waits until it is settled.
  void Reconnect();
  // Waits for the expected connection to settle; stateMutex_ is held. The
  // reference it lets go (a connection that failed, or the one a new
  // connection replaces) is handed to `released`, for its holder to drop
  // once the lock is let go.
  bool AwaitConnection(std::unique_lock<std::mutex>& lock, boost::intrusive_ptr<IConnection>& released);
  void CloseSession();

  const std::shared_ptr<ISearchOwner> owner_;
  const std::string origin_;
  const Velora::string suggest_;
  const std::function<uint64_t()> monotonicSeconds_;
  const SessionOpener openSession_;
  // One download at a time, held for its whole length; it guards the
  // connection and the session, which only downloads touch.
  std::mutex downloadMutex_;
  boost::intrusive_ptr<IConnection> connection_;
  std::unique_ptr<net::SyncHttpSession> session_;
  // The connected flag, the connection asked for and the back-off, which the
  // UI thread reaches while a worker downloads. No connection is let go
  // while it is held: the last reference's end waits for the connection
  // manager's lock, which the UI thread holds while a status report calls
  // ConnectionReport, which waits for this one.
  mutable std::mutex stateMutex_;
  std::condition_variable connectionSettled_;
  bool connected_ = false;
  boost::intrusive_ptr<IConnection> expected_;
  ConnectionStatus::Value connectionStatus_ = ConnectionStatus::Connecting;
  bool abandoned_ = false;
  BackOff backOff_;
};

}  // namespace Velora::Services::google_suggestion
