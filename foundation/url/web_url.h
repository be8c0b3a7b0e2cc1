// zentrix::WebURL: a URL whose path is split further into user, password,
// host, port and the path on the server, for the HTTP client.
//
// An "https://" text is kind 4, yet it is rendered without a scheme and with
// port 80 unless the text names one: pages and scripts compare and store
// these texts as they are. The HTTP client therefore builds its requests
// from the parts (kind, host, port, GetPath) and never from ToString.
#pragma once

#include <cstdint>

#include "foundation/url/url.h"

namespace zentrix {

class WebURL : public URL {
 public:
  static constexpr uint32_t kDefaultPort = 80;

  WebURL() = default;
  WebURL(const Velora::string& text);
  WebURL(const char16_t* text);

  // The object name of a request: "/", the path and the query text.
  Velora::string GetPath() override;
  void SetPath(const Velora::string& path) override;
  // [user:password@]host[:port][/path]; the password in clear, so never for
  // a log line (ToLogString masks it).
  Velora::string GetLocation() override;
  // Kind 1 drops the host; kind 0 empties every part and the port.
  void SetKind(int32_t kind) override;
  void Parse(const Velora::string& text, int32_t kindHint) override;
  void EnsureParsed() override;
  std::unique_ptr<URL> Clone() const override;

  Velora::string GetHost();
  Velora::string GetUserName();
  Velora::string GetPassword();
  // 0 means none.
  uint32_t GetPort();
  // Whether the text named the port, so that a client can tell the default
  // 80 from one asked for.
  bool HasPort();

 protected:
  Velora::string GetLocationForLog() override;

  uint32_t m_port = kDefaultPort;
  bool m_portGiven = false;
  Velora::string m_host;
  Velora::string m_user;
  Velora::string m_password;

 private:
  Velora::string Location(const Velora::string& password);
};

}  // namespace zentrix
