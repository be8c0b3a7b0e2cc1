// What one HTTP request asks for: the users of the client fill it in and the
// client keeps a copy while the request lives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/strings/bstring.h"
#include "foundation/url/web_url.h"

namespace Velora::Services::HTTP {

struct RequestInfo {
  enum Verb : int32_t { Get = 0, Post = 1, Head = 2 };  // anything else goes as GET

  int32_t verb = Get;
  zentrix::WebURL url;
  // Sent as UTF-16 code units, low byte first.
  Velora::string body;
  Velora::string referrer;
  // Empty: "Zeq HTTP Service".
  Velora::string userAgent;
  // Whole "Name: value" lines; one holding CR or LF fails the request.
  std::vector<Velora::string> extraHeaders;
  bool sendCookies = true;
  bool keepAlive = false;
  // Sends the Last-Modified date the client remembers for the URL as
  // If-Modified-Since.
  bool useRememberedLastModified = false;
  // A range needs ifRangeValidator; rangeTo 0 is the end of the resource.
  bool useRange = false;
  int32_t rangeFrom = 0;
  int32_t rangeTo = 0;
  Velora::string ifRangeValidator;
  // Wins over the remembered date.
  Velora::string ifModifiedSince;
  // The most body bytes the caller takes, counted as they reach its stream
  // (decoded): a longer body fails the request instead of being read to its
  // end. 0 takes a body of any length.
  size_t maxBody = 0;
  // The whole answer, redirects and body included, must have come this long
  // after the request was sent, however steadily the server sends; a later
  // one fails the request. 0 sets no such bound: a download the user can
  // stop needs none.
  uint32_t answerDeadlineMs = 0;
};

// The deadline of a small answer that nobody can stop: a few times the
// receive time-out, so that a server that trickles holds no request forever.
inline constexpr uint32_t kSmallAnswerDeadlineMs = 120000;

}  // namespace Velora::Services::HTTP
