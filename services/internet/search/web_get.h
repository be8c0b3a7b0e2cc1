// The download of suggestions for one suggestion list object, on its
// workers' threads: a data connection, then one GET of the suggestion
// server over a session kept from one request to the next, the status
// checked against the back-off, and at most 2047 bytes of the reply parsed.
// One download runs at a time; a worker that waited for another finds out
// then whether its request is still current.
#pragma once

#include <boost/intrusive_ptr.hpp>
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
  // Consecutive server errors so far.
  uint32_t Failures();

  // Fetches the suggestions for the typed text. `connection` is the one the
  // UI thread asked for, or null when connected already; `current` answers
  // whether the worker's request is still the list object's current one.
  // None when nothing is to be reported: waiting out the back-off, no
  // connection, a failed request, a server error or a stale request.
  std::optional<SuggestionReply> Download(const Velora::string& text, boost::intrusive_ptr<IConnection> connection,
                                          const std::function<bool()>& current);

 private:
  bool StillCurrent(const std::function<bool()>& current, const char16_t* step);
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
  bool connected_ = false;
  BackOff backOff_;
};

}  // namespace Velora::Services::google_suggestion
