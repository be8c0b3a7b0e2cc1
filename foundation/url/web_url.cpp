/*
 * Splits the text a base URL parse leaves in m_path into user, password, host, port and server
 * path, and joins them back for display; every getter parses on demand first. The server path is
 * kept without its leading slash, so GetPath and Location add one.
 */
#include "foundation/url/web_url.h"

#include "foundation/strings/decimal_scan.h"

namespace zentrix {

WebURL::WebURL(const Velora::string& text) : URL(text) {}

WebURL::WebURL(const char16_t* text) : URL(text) {}

Velora::string WebURL::GetPath() {
  EnsureParsed();
  return u"/" + m_path + QueryToString();
}

void WebURL::SetPath(const Velora::string& path) { m_path = path; }

Velora::string WebURL::GetLocation() { return Location(m_password); }

// Only a non-empty password is masked; an empty one stays empty, so a URL with neither user nor
// password shows no credentials part.
Velora::string WebURL::GetLocationForLog() { return Location(m_password.length() == 0 ? Velora::string() : u"***"); }

Velora::string WebURL::Location(const Velora::string& password) {
  Velora::string location;
  if (m_user.length() != 0 || password.length() != 0) location = m_user + u":" + password + u"@";
  location += m_host;
  // m_port starts at kDefaultPort, so a fresh URL whose text names no port still shows ":80"; only
  // SetKind(kEmpty) brings it to 0, which leaves the port out.
  if (m_port != 0) {
    Velora::string port;
    port.format(u":%u", m_port);
    location += port;
  }
  if (m_path.length() != 0) location += u"/" + m_path;
  return location;
}

void WebURL::SetKind(int32_t kind) {
  if (kind == kRelative) m_host = Velora::string();
  if (kind == kEmpty) {
    m_port = 0;
    m_portGiven = false;
    m_user = Velora::string();
    m_password = Velora::string();
    m_host = Velora::string();
  }
  URL::SetKind(kind);
}

void WebURL::Parse(const Velora::string& text, int32_t kindHint) {
  URL::Parse(text, kindHint);
  const Velora::string path = m_path;
  const int slash = path.findchr(u"\\/");
  Velora::string authority = path;
  if (slash >= 0) {
    authority = path.midstr(0, slash);
    // The authority ends at the first '\' or '/': "u:p@h:81/a/b" gives the authority "u:p@h:81"
    // and the path "a/b".
    SetPath(path.mid(slash + 1));
  } else {
    SetPath(Velora::string());
  }
  m_host = authority;
  Velora::string credentials, host;
  if (authority.split(u'@', credentials, host)) {
    m_host = host;
    m_user = credentials;
    Velora::string user, password;
    if (credentials.split(u':', user, password)) {
      m_user = user;
      m_password = password;
    }
  }
  Velora::string name, port;
  if (m_host.split(u':', name, port)) {
    // The name is kept even when the port text fails to scan, and m_port and m_portGiven then stay
    // as they were.
    m_host = name;
    uint32_t number = 0;
    if (ScanUnsigned32(port.c_str(), &number)) {
      m_port = number;
      m_portGiven = true;
    }
  }
}

void WebURL::EnsureParsed() {
  if (!NeedsParse()) return;
  const Velora::string text = m_path;
  URL::EnsureParsed();
  Parse(text, m_kind);
}

std::unique_ptr<URL> WebURL::Clone() const { return std::make_unique<WebURL>(*this); }

Velora::string WebURL::GetHost() {
  EnsureParsed();
  return m_host;
}

Velora::string WebURL::GetUserName() {
  EnsureParsed();
  return m_user;
}

Velora::string WebURL::GetPassword() {
  EnsureParsed();
  return m_password;
}

uint32_t WebURL::GetPort() {
  EnsureParsed();
  return m_port;
}

bool WebURL::HasPort() {
  EnsureParsed();
  return m_portGiven;
}

}  // namespace zentrix
