// The download of suggestions for one suggestion list object, on its
// workers' threads: a data connection, then one GET of the suggestion
// server over a session kept from one request to the next, the status
// checked against the back-off, and at most 2047 bytes of the reply parsed.
// One download runs at a time; a worker that waited for another finds out
// then whether its request is still current.
#pragma once

#include <boost/intrusive_ptr.hpp>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/strings/bstring.h"
#include "platform/net/sync_http_session.h"
#include "services/internet/search/back_off.h"
#include "services/internet/search/suggestion_reply.h"
#include "services/net/connection.h"

namespace Velora::Services::google_suggestion {

class WebGet {
 public:
  static constexpr size_t kMaxReply = 2047;

  // `monotonicSeconds` is the back-off's clock.
  WebGet(Velora::string suggestBase, Velora::string suggest, std::function<uint64_t()> monotonicSeconds);

  // Whether a data connection has been reported up; the UI thread asks for
  // one (and hands it to the worker) while it is not.
  bool Connected() const;
  // The reports of the connection the UI thread asked for last, as it hears
  // them; a worker waits for the first that settles it. Reports of earlier
  // connections are passed over.
  void ExpectConnection(const IConnection* connection);
  void ConnectionReport(const IConnection* connection, ConnectionStatus::Value status);
  // The list object is gone: a worker waiting for a connection gives up
  // (the reports it waits for would never come).
  void Abandon();
  // Consecutive server errors so far.
  uint32_t Failures();

  // Fetches the suggestions for the typed text. `connection` is the one the
  // UI thread asked for (waited for here), or null when connected already; `current` answers
  // whether the worker's request is still the list object's current one.
  // None when nothing is to be reported: waiting out the back-off, no
  // connection, a failed request, a server error or a stale request.
  std::optional<SuggestionReply> Download(const Velora::string& text, boost::intrusive_ptr<IConnection> connection,
                                          const std::function<bool()>& current);

 private:
  bool StillCurrent(const std::function<bool()>& current, const char16_t* step);
  bool WaitForConnection();
  void CloseSession();

  const std::string origin_;
  const Velora::string suggest_;
  const std::function<uint64_t()> monotonicSeconds_;
  // One download at a time, held for its whole length; it guards the
  // connection and the session, which only downloads touch.
  std::mutex downloadMutex_;
  boost::intrusive_ptr<IConnection> connection_;
  std::unique_ptr<net::SyncHttpSession> session_;
  // The connected flag and the back-off, which the UI thread reads while a
  // worker downloads.
  mutable std::mutex stateMutex_;
  std::condition_variable connectionSettled_;
  bool connected_ = false;
  const IConnection* expected_ = nullptr;  // compared only, never followed
  ConnectionStatus::Value connectionStatus_ = ConnectionStatus::Connecting;
  bool abandoned_ = false;
  BackOff backOff_;
};

}  // namespace Velora::Services::google_suggestion
