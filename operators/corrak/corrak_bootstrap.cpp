/*
 * Posts the phone's identity to a bootstrap URL and reports its progress. Start builds the POST
 * and submits it, and the client's callbacks return to OnHTTPStatus and OnHTTPHeaders. These map
 * client states to bootstrap statuses through SetStatus and finish with OnCompletion. A redirect
 * freezes the status at Redirect and reports the new address instead. IsOnline, IsUpdated and
 * ConnectToNetwork stand apart and query the connection manager or a file's age. The identity is
 * read once, at construction, so construction blocks on the radio.
 */
#include "operators/corrak/corrak_bootstrap.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include <boost/bind/bind.hpp>

#include "foundation/dispatch/ui_thread.h"
#include "operators/corrak/bootstrap_form.h"
#include "operators/corrak/file_age.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/velora_assert.h"
#include "platform/net/destinations.h"
#include "platform/net/device_connection_manager.h"
#include "services/common/time/time.h"
#include "services/net/http/http_client.h"

namespace Velora::Services::CorrakBootstrap {
namespace {

// IsUpdated needs strictly more than this, so a file exactly 60 minutes old is not updated.
constexpr int64_t kUpdatedAfterMinutes = 60;

// Only links off the cellular network count, and only while they have an IP address; a cellular
// link with an address is not online here.
bool CountsAsOnline(const net::LinkStatus& link) {
  const bool offCellular = link.type == net::kLinkNetworkCard || link.type == net::kLinkBluetooth ||
                           link.type == net::kLinkModem || link.type == net::kLinkDesktopPassThrough;
  return offCellular && link.hasIp;
}

// A server that trickles its answer is never silent for the receive
// time-out; the whole answer gets the bound of a small answer, or twice the
// script's time-out when that is longer, so as not to cut a wait it asked for.
uint32_t AnswerDeadlineMs(int32_t receiveTimeoutMs) {
  // A 45000 ms time-out gives 90000; a negative one counts as 0 and falls to the small-answer
  // bound. Widening to 64 bits keeps twice INT32_MAX from overflowing before the clamp to the
  // uint32 range.
  const int64_t twice = 2 * static_cast<int64_t>(std::max(receiveTimeoutMs, 0));
  return static_cast<uint32_t>(
      std::clamp<int64_t>(twice, HTTP::kSmallAnswerDeadlineMs, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

CCorrakBootstrap::CCorrakBootstrap(Velora::Log::ScopedLogPtr log)
    : CCorrakBootstrap(HTTP::CCorrakHTTPClient::Instance(), std::make_shared<net::DeviceConnectionManager>()) {
  if (log) HTTP::WinInetHTTPClient::Instance()->SetLogger(log);
}

CCorrakBootstrap::CCorrakBootstrap(boost::intrusive_ptr<HTTP::CCorrakHTTPClient> client,
                                   std::shared_ptr<net::ConnectionManagerApi> connections)
    : client_(std::move(client)), connections_(std::move(connections)), identity_(ReadBootstrapIdentity()) {}

CCorrakBootstrap::~CCorrakBootstrap() {
  // The client's callbacks point at this object.
  if (current_ != kNoRequest) client_->CancelRequest(current_);
  // A held connection is released only here, or in ConnectToNetwork when it takes a new one; Stop
  // leaves it held.
  if (held_ != net::kNoConnection) connections_->Release(held_);
}

void CCorrakBootstrap::Start(const Velora::string& url) {
  VELORA_ASSERT(OnUiThread());
  // Stop cancels any request in flight and clears current_, so late callbacks from it fail the id
  // check.
  Stop();
  request_.verb = HTTP::RequestInfo::Post;
  request_.url = zentrix::WebURL(url);
  request_.body = BootstrapFormBody(identity_.meid, identity_.msisdn, identity_.nai);
  // The form is ASCII by its encoding: its length is the bytes sent.
  Velora::string length;
  length.format(u"Content-Length: %d", request_.body.length());
  request_.extraHeaders = {Velora::string(u"Content-Type: application/x-www-form-urlencoded"), length};
  request_.userAgent = u"Mozilla/4.0";
  request_.answerDeadlineMs = AnswerDeadlineMs(timeoutMs_);
  // Cleared so that the new request's callbacks update the status again.
  redirected_ = false;
  current_ = client_->SubmitRequest(
      timeoutMs_,
      request_,
      boost::bind(&CCorrakBootstrap::OnHTTPStatus,
                  this,
                  boost::placeholders::_1,
                  boost::placeholders::_2,
                  boost::placeholders::_3,
                  boost::placeholders::_4),
      boost::bind(&CCorrakBootstrap::OnHTTPHeaders, this, boost::placeholders::_1, boost::placeholders::_2),
      stream_);
}

void CCorrakBootstrap::Stop() {
  VELORA_ASSERT(OnUiThread());
  if (current_ == kNoRequest) return;
  client_->CancelRequest(current_);
  current_ = kNoRequest;
  redirected_ = false;
  // Idle is stored directly, so OnStatus is not called for it.
  status_ = CorrakBootstrapStatus::Idle;
}

void CCorrakBootstrap::SetStatus(CorrakBootstrapStatus::Value status) {
  // After a redirect every later state is swallowed, so Redirect stays the reported status and
  // OnStatus is not called again.
  if (redirected_) return;
  status_ = status;
  OnStatus(status);
}

void CCorrakBootstrap::Redirected(const boost::shared_array<char>& data, uint32_t length) {
  // The data holds the address as UTF-16 bytes, so fewer than two bytes hold no unit; an odd
  // trailing byte is dropped by the division, e.g. 9 bytes give 4 units.
  if (!data || length < sizeof(char16_t)) return;
  std::u16string address(length / sizeof(char16_t), u'\0');
  std::copy_n(data.get(), address.size() * sizeof(char16_t), reinterpret_cast<char*>(address.data()));
  // Cut at the first NUL, so a terminator counted in length does not end up in the URL.
  address.resize(std::u16string_view(address.c_str()).size());
  redirected_ = true;
  status_ = CorrakBootstrapStatus::Redirect;
  const Velora::string text(address.c_str(), static_cast<int32_t>(address.size()));
  redirectUrl_ = zentrix::WebURL(text);
  OnCompletion(text);
}

void CCorrakBootstrap::OnHTTPStatus(HTTP::RequestID id, HTTP::CorrakHTTPStatus::Value status,
                                    boost::shared_array<char> data, uint32_t length) {
  namespace Client = HTTP::CorrakHTTPStatus;
  // Callbacks of a cancelled or earlier request carry another id and are ignored.
  if (id != current_ || current_ == kNoRequest) return;
  switch (status) {
    case Client::Prewaiting:
    case Client::WaitingForConnection: SetStatus(CorrakBootstrapStatus::Idle); return;
    case Client::ConnectingToServer: SetStatus(CorrakBootstrapStatus::Connecting); return;
    case Client::ConnectedToServer: SetStatus(CorrakBootstrapStatus::Connected); return;
    case Client::SendingRequest: SetStatus(CorrakBootstrapStatus::SendingRequest); return;
    case Client::ReceivingResponse: SetStatus(CorrakBootstrapStatus::ReceiveResponse); return;
    case Client::Failed: SetStatus(CorrakBootstrapStatus::Error); return;
    case Client::Cancelled: SetStatus(CorrakBootstrapStatus::Closed); return;
    case Client::Completed:
      // A server that answered other than 200 is not a success.
      if (status_ != CorrakBootstrapStatus::Error) status_ = CorrakBootstrapStatus::Completed;
      // A redirect has already called OnCompletion with its address, so completion is not reported
      // twice.
      if (!redirected_) OnCompletion(Velora::string(u"Closed"));
      return;
    case Client::Redirected: Redirected(data, length); return;
  }
  // Reached only for a status value that no case names.
  SetStatus(CorrakBootstrapStatus::Unknown);
}

void CCorrakBootstrap::OnHTTPHeaders(HTTP::RequestID id, HTTP::ResponseHeaders headers) {
  if (id != current_ || current_ == kNoRequest) return;
  // A redirect's headers are not judged by their code.
  if (!redirected_ && headers.statusCode != 200) SetStatus(CorrakBootstrapStatus::Error);
}

bool CCorrakBootstrap::IsOnline() {
  const std::optional<std::vector<net::LinkStatus>> links = connections_->DetailedStatus();
  // No status list at all counts as offline.
  return links && std::ranges::any_of(*links, CountsAsOnline);
}

bool CCorrakBootstrap::IsUpdated(const Velora::string& path) {
  const std::optional<FILETIME> written = LastWriteTime(path.view());
  // A file whose write time cannot be read counts as not updated.
  if (!written) return false;
  return Time::GetMinutesBetween(Time(*written), Time(ce::SystemTimeNow())) > kUpdatedAfterMinutes;
}

CorrakBootstrapStatus::Value CCorrakBootstrap::ConnectToNetwork() {
  const DWORD started = GetTickCount();
  for (const net::Destination& destination : net::kDestinations) {
    // Unsigned subtraction keeps the elapsed time right across a tick-count wrap.
    const DWORD spent = GetTickCount() - started;
    // Destinations share one budget: each gets only what is left, so later ones may wait less or
    // not be tried.
    if (spent >= kConnectBudgetMs) break;
    const net::EstablishResult result =
        connections_->EstablishSync(kConnectFlags,
                                    destination.identifier,
                                    net::kPriorityUserInteractive,
                                    0,
                                    std::chrono::milliseconds(kConnectBudgetMs - spent));
    // Success needs an ok result, a handle and a connected status; otherwise any handle returned
    // is released before the next destination is tried.
    if (result.ok && result.handle != net::kNoConnection && result.status == net::kStatusConnected) {
      // An earlier held connection is released first, so at most one is held.
      if (held_ != net::kNoConnection) connections_->Release(held_);
      held_ = result.handle;
      return CorrakBootstrapStatus::Connected;
    }
    if (result.handle != net::kNoConnection) connections_->Release(result.handle);
  }
  // Reached when every destination failed or the budget ran out.
  return CorrakBootstrapStatus::Disconnected;
}

}  // namespace Velora::Services::CorrakBootstrap
