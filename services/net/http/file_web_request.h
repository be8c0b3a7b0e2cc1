// A web request whose body is written to a host file, which it creates (or
// empties) at once.
#pragma once

#include <filesystem>
#include <memory>

#include "services/net/http/web_request.h"

namespace Velora::Services::HTTP {

class FileWebRequest {
 public:
  // A file that cannot be created leaves the stream failing every write, so
  // that the request still runs and its user sees the failure.
  FileWebRequest(boost::intrusive_ptr<WinInetHTTPClient> client, const zentrix::WebURL& url,
                 const std::filesystem::path& path);

  std::shared_ptr<WebRequest> GetRequest() const { return m_request; }
  std::shared_ptr<FileResponseStream> GetStream() const { return m_stream; }
  // Empty unless the request completed.
  std::shared_ptr<FileWebResponse> GetResponse();

 private:
  std::shared_ptr<FileResponseStream> m_stream;
  std::shared_ptr<WebRequest> m_request;
};

}  // namespace Velora::Services::HTTP
