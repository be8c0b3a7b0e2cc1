// The operator bootstrap: posts the phone's identity (MEID, MSISDN, NAI) to
// the provisioning server whose URL the script gives, and tells the script
// how the exchange goes through a status and two events, one of which also
// carries the address the server redirects to. Around the exchange it
// answers whether a data link other than the cellular one is up, brings up
// a data connection, and says whether a file was last written more than an
// hour ago. Scripts create it; everything runs on the UI thread.
#pragma once

#include <chrono>
#include <memory>

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_array.hpp>

#include "foundation/events/event.h"
#include "foundation/log/log.h"
#include "foundation/strings/bstring.h"
#include "foundation/url/web_url.h"
#include "operators/corrak/bootstrap_identity.h"
#include "operators/corrak/corrak_bootstrap_status.h"
#include "operators/corrak/corrak_http_client.h"
#include "platform/net/connection_manager.h"
#include "services/net/http/memory_response_stream.h"

namespace Velora::Services::CorrakBootstrap {

class CCorrakBootstrap {
 public:
  // The shared wait of ConnectToNetwork over the four destinations.
  static constexpr uint32_t kConnectBudgetMs = 60000;
  // HTTP, WAP, SOCKS4 and SOCKS5 proxies allowed, suspend-aware.
  static constexpr uint32_t kConnectFlags = 31;

  // Fires with each status that a report or a response sets, but for
  // Redirect and Completed, which OnCompletion announces.
  zentrix::event<void(CorrakBootstrapStatus::Value)> OnStatus;
  // "Closed" when an exchange completes without a redirect; the new address
  // for each redirect.
  zentrix::event<void(Velora::string)> OnCompletion;

  // Reads the identity; a log channel, when given, goes to the program's
  // common HTTP client.
  explicit CCorrakBootstrap(Velora::Log::ScopedLogPtr log = nullptr);
  // On the given client and platform connection manager.
  CCorrakBootstrap(boost::intrusive_ptr<HTTP::CCorrakHTTPClient> client,
                   std::shared_ptr<net::ConnectionManagerApi> connections);
  // Cancels a running exchange without a report and releases the data
  // connection ConnectToNetwork holds.
  virtual ~CCorrakBootstrap();
  CCorrakBootstrap(const CCorrakBootstrap&) = delete;
  CCorrakBootstrap& operator=(const CCorrakBootstrap&) = delete;

  // Stops a running exchange and posts the identity to the URL.
  void Start(const Velora::string& url);
  // Cancels the running exchange; the status goes back to Idle unreported.
  // Without one nothing changes.
  void Stop();
  // Takes effect at the next Start; a negative one sets none (the default).
  // The whole answer is bounded apart from it: 120 s, or twice the time-out
  // when that is longer.
  void SetTimeout(int32_t milliseconds) { timeoutMs_ = milliseconds; }
  // A network card, Bluetooth, modem or desktop pass-through link with an
  // address; the cellular link never counts.
  bool IsOnline();
  // Last written more than 60 minutes ago by the phone's clock; false for a
  // file that is not there.
  bool IsUpdated(const Velora::string& path);
  // Blocks until a destination connects (Connected, the connection held
  // until this object goes) or all have failed within one minute together
  // (Disconnected). The status is left alone.
  CorrakBootstrapStatus::Value ConnectToNetwork();
  Velora::string GetRedirectURL() { return redirectUrl_.ToString(); }
  CorrakBootstrapStatus::Value GetStatus() const { return status_; }
  Velora::string GetMEID() const { return identity_.meid; }
  Velora::string GetMSISDN() const { return identity_.msisdn; }
  Velora::string GetNAI() const { return identity_.nai; }

 protected:
  // The client's callbacks; reports of any request but the current one are
  // ignored.
  virtual void OnHTTPStatus(HTTP::RequestID id, HTTP::CorrakHTTPStatus::Value status, boost::shared_array<char> data,
                            uint32_t length);
  virtual void OnHTTPHeaders(HTTP::RequestID id, HTTP::ResponseHeaders headers);

 private:
  static constexpr HTTP::RequestID kNoRequest = static_cast<HTTP::RequestID>(-1);

  // Sets the status and fires OnStatus, unless the exchange was redirected.
  void SetStatus(CorrakBootstrapStatus::Value status);
  void Redirected(const boost::shared_array<char>& data, uint32_t length);

  HTTP::RequestID current_ = kNoRequest;
  boost::intrusive_ptr<HTTP::CCorrakHTTPClient> client_;
  std::shared_ptr<net::ConnectionManagerApi> connections_;
  CorrakBootstrapStatus::Value status_ = CorrakBootstrapStatus::Idle;
  zentrix::WebURL redirectUrl_;
  HTTP::RequestInfo request_;
  std::shared_ptr<HTTP::MemoryResponseStream> stream_ = std::make_shared<HTTP::MemoryResponseStream>();
  int32_t timeoutMs_ = HTTP::CCorrakHTTPClient::kNoTimeout;
  bool redirected_ = false;
  BootstrapIdentity identity_;
  // The data connection ConnectToNetwork brought up.
  net::ConnectionHandle held_ = net::kNoConnection;
};

}  // namespace Velora::Services::CorrakBootstrap
