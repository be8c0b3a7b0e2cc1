// The outcome of a completed exchange: its headers and the stream that holds
// the body; the memory and file forms also give the stream by its own type.
#pragma once

#include <memory>
#include <ostream>

#include "services/net/http/file_response_stream.h"
#include "services/net/http/memory_response_stream.h"
#include "services/net/http/response_headers.h"
#include "services/net/http/status.h"

namespace Velora::Services::HTTP {

class WebResponse {
 public:
  WebResponse(const ResponseHeaders& headers, std::shared_ptr<std::ostream> stream, Status::Value status)
      : m_headers(headers), m_stream(std::move(stream)), m_status(status) {}
  virtual ~WebResponse() = default;

  ResponseHeaders GetHeaders() const { return m_headers; }
  std::shared_ptr<std::ostream> GetRawStream() const { return m_stream; }
  Status::Value GetStatus() const { return m_status; }

 private:
  ResponseHeaders m_headers;
  std::shared_ptr<std::ostream> m_stream;
  Status::Value m_status;
};

template <class Stream>
class TypedWebResponse : public WebResponse {
 public:
  TypedWebResponse(const WebResponse& response, std::shared_ptr<Stream> stream)
      : WebResponse(response), m_typedStream(std::move(stream)) {}

  std::shared_ptr<Stream> GetStream() const { return m_typedStream; }

 private:
  std::shared_ptr<Stream> m_typedStream;
};

using MemoryWebResponse = TypedWebResponse<MemoryResponseStream>;
using FileWebResponse = TypedWebResponse<FileResponseStream>;

}  // namespace Velora::Services::HTTP
