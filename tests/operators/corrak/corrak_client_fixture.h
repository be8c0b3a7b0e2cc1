// The bootstrap HTTP client on the libcurl transport and the device's
// connection manager, against loopback servers the test starts (from the
// common client's fixture), with what each request's callbacks heard.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "operators/corrak/corrak_http_client.h"
#include "tests/services/net/http/http_client_fixture.h"

namespace velora::testing {

namespace CorrakStatus = Velora::Services::HTTP::CorrakHTTPStatus;

// What one request's callbacks heard: each status with its data as bytes.
struct Reports {
  std::vector<CorrakStatus::Value> statuses;
  std::vector<std::string> data;
  std::vector<HTTP::ResponseHeaders> headers;

  bool Ended() const {
    return !statuses.empty() && (statuses.back() == CorrakStatus::Completed || statuses.back() == CorrakStatus::Failed);
  }
  // The data of the first report of `status`; "(none)" when it never came.
  std::string DataOf(CorrakStatus::Value status) const {
    for (size_t at = 0; at < statuses.size(); ++at) {
      if (statuses[at] == status) return data[at];
    }
    return "(none)";
  }
};

class CorrakClientTest : public HttpClientTest {
 protected:
  void TearDown() override {
    corrak_.reset();
    HttpClientTest::TearDown();
  }

  HTTP::CCorrakHTTPClient& Corrak() {
    if (!corrak_) {
      corrak_ = new HTTP::CCorrakHTTPClient(*transport_, std::make_unique<Velora::Services::ConnectionManager>());
    }
    return *corrak_;
  }

  HTTP::RequestID Send(const HTTP::RequestInfo& info, Reports& reports, int32_t timeoutMs = -1,
                       std::shared_ptr<std::ostream> stream = std::make_shared<std::ostringstream>()) {
    return Corrak().SubmitRequest(
        timeoutMs,
        info,
        [&reports](HTTP::RequestID, CorrakStatus::Value status, boost::shared_array<char> data, uint32_t length) {
          reports.statuses.push_back(status);
          reports.data.push_back(data ? std::string(data.get(), length) : std::string());
        },
        [&reports](HTTP::RequestID, const HTTP::ResponseHeaders& headers) { reports.headers.push_back(headers); },
        std::move(stream));
  }

  static bool WaitEnded(const Reports& reports) {
    return PumpUntil([&] { return reports.Ended(); });
  }

  // The text as UTF-16 code units, low byte first, with its zero.
  static std::string WideBytes(const std::string& text) {
    std::string bytes;
    for (const char unit : text + '\0') {
      bytes.push_back(unit);
      bytes.push_back('\0');
    }
    return bytes;
  }

  boost::intrusive_ptr<HTTP::CCorrakHTTPClient> corrak_;
};

}  // namespace velora::testing
