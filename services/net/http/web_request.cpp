/*
 * Wraps one submission to the HTTP client. Begin hands the client the request description and two
 * callbacks bound to this object; OnStatus keeps the status and OnHeaders the latest headers;
 * GetResponse packages them once the request completed. A non-zero m_id marks a request the client
 * still runs, which the destructor cancels.
 */
#include "services/net/http/web_request.h"

#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/velora_assert.h"

namespace Velora::Services::HTTP {

WebRequest::WebRequest(boost::intrusive_ptr<WinInetHTTPClient> client, std::shared_ptr<std::ostream> stream,
                       const zentrix::WebURL& url)
    : m_client(std::move(client)), m_stream(std::move(stream)) {
  m_requestInfo.url = url;
}

WebRequest::~WebRequest() {
  // OnStatus zeroes m_id on a final status, so a request that already ended is not cancelled here.
  if (!Status::IsFinal(m_status) && m_id != 0) m_client->CancelRequest(m_id);
}

RequestID WebRequest::Begin(WinInetHTTPClient::StatusCallback callback) {
  VELORA_ASSERT(OnUiThread());
  m_callback = std::move(callback);
  m_status = Status::WaitingForConnection;
  // The callbacks capture this, so this object must stay alive while the client can still call
  // them.
  m_id = m_client->SubmitRequest(
      m_requestInfo,
      [this](RequestID id, Status::Value status) { OnStatus(id, status); },
      [this](RequestID id, const ResponseHeaders& headers) { OnHeaders(id, headers); },
      m_stream);
  return m_id;
}

void WebRequest::OnStatus(RequestID id, Status::Value status) {
  m_status = status;
  // Before the callback, which may destroy this request.
  if (Status::IsFinal(status)) m_id = 0;
  if (m_callback) m_callback(id, status);
}

void WebRequest::OnHeaders(RequestID, const ResponseHeaders& headers) { m_headers = headers; }

std::shared_ptr<WebResponse> WebRequest::GetResponse() {
  if (m_status != Status::Completed) return nullptr;
  return std::make_shared<WebResponse>(m_headers, m_stream, m_status);
}

}  // namespace Velora::Services::HTTP
