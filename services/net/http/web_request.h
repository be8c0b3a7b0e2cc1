// One exchange with a server through the HTTP client: a request description
// for a URL (its users may change it before Begin), the status and the last
// response headers. Destroying it before the request ended cancels the
// request silently. UI thread only.
#pragma once

#include <memory>
#include <ostream>

#include <boost/intrusive_ptr.hpp>

#include "services/net/http/http_client.h"
#include "services/net/http/web_response.h"

namespace Velora::Services::HTTP {

class WebRequest {
 public:
  WebRequest(boost::intrusive_ptr<WinInetHTTPClient> client, std::shared_ptr<std::ostream> stream,
             const zentrix::WebURL& url);
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // Submits the request (again, under a new number, when called twice).
  RequestID Begin(WinInetHTTPClient::StatusCallback callback);
  // Empty unless the request completed.
  std::shared_ptr<WebResponse> GetResponse();
  Status::Value GetStatus() const { return m_status; }
  RequestID GetRequestID() const { return m_id; }

  RequestInfo m_requestInfo;

 private:
  void OnStatus(RequestID id, Status::Value status);
  void OnHeaders(RequestID id, const ResponseHeaders& headers);

  boost::intrusive_ptr<WinInetHTTPClient> m_client;
  Status::Value m_status = Status::WaitingForConnection;
  std::shared_ptr<std::ostream> m_stream;
  RequestID m_id = 0;
  WinInetHTTPClient::StatusCallback m_callback;
  ResponseHeaders m_headers;
};

}  // namespace Velora::Services::HTTP
