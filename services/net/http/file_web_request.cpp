/*
 * Pairs a WebRequest with a FileResponseStream writing to a host file, and wraps the request's
 * response together with that stream.
 */
#include "services/net/http/file_web_request.h"

namespace Velora::Services::HTTP {

FileWebRequest::FileWebRequest(boost::intrusive_ptr<WinInetHTTPClient> client, const zentrix::WebURL& url,
                               const std::filesystem::path& path)
    : m_stream(std::make_shared<FileResponseStream>()) {
  // The result is not checked: a failed Open leaves a stream whose writes fail.
  m_stream->Open(path);
  m_request = std::make_shared<WebRequest>(std::move(client), m_stream, url);
}

std::shared_ptr<FileWebResponse> FileWebRequest::GetResponse() {
  const std::shared_ptr<WebResponse> response = m_request->GetResponse();
  if (!response) return nullptr;
  // The response is copied, and the stream is attached so its file can be read.
  return std::make_shared<FileWebResponse>(*response, m_stream);
}

}  // namespace Velora::Services::HTTP
