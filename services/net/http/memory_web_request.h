// A web request whose body is collected in memory (at most 5,000,000 bytes).
#pragma once

#include <memory>

#include "foundation/base/ref_counted.h"
#include "services/net/http/web_request.h"

namespace Velora::Services::HTTP {

class MemoryWebRequest : public RefCounted {
 public:
  MemoryWebRequest(boost::intrusive_ptr<WinInetHTTPClient> client, const zentrix::WebURL& url);

  RequestID Begin(WinInetHTTPClient::StatusCallback callback) { return m_request->Begin(std::move(callback)); }
  std::shared_ptr<WebRequest> GetRequest() const { return m_request; }
  // Empty unless the request completed.
  std::shared_ptr<MemoryWebResponse> GetResponse();

 private:
  std::shared_ptr<MemoryResponseStream> m_stream;
  std::shared_ptr<WebRequest> m_request;
};

}  // namespace Velora::Services::HTTP
