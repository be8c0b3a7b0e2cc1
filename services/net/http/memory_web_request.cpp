/*
 * Pairs a WebRequest with the memory stream it writes into; GetResponse wraps the request's
 * response together with that stream.
 */
#include "services/net/http/memory_web_request.h"

namespace Velora::Services::HTTP {

MemoryWebRequest::MemoryWebRequest(boost::intrusive_ptr<WinInetHTTPClient> client, const zentrix::WebURL& url)
    : m_stream(std::make_shared<MemoryResponseStream>()),
      m_request(std::make_shared<WebRequest>(std::move(client), m_stream, url)) {}

std::shared_ptr<MemoryWebResponse> MemoryWebRequest::GetResponse() {
  const std::shared_ptr<WebResponse> response = m_request->GetResponse();
  if (!response) return nullptr;
  return std::make_shared<MemoryWebResponse>(*response, m_stream);
}

}  // namespace Velora::Services::HTTP
