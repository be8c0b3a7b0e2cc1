#include "platform/net/sync_http_session.h"

#include <curl/curl.h>

#include <algorithm>

#include "platform/net/curl_device_options.h"
#include "platform/net/curl_errors.h"

namespace net {
namespace {

struct BodySink {
  std::string* body;
  size_t limit;
  bool full = false;
};

// Stops the transfer once the limit is reached: the rest is nobody's.
size_t KeepBody(char* bytes, size_t, size_t count, void* data) {
  auto* sink = static_cast<BodySink*>(data);
  const size_t room = sink->limit - sink->body->size();
  sink->body->append(bytes, std::min(room, count));
  if (count < room) return count;
  sink->full = true;
  return count == room ? count : 0;
}

}  // namespace

SyncHttpSession::SyncHttpSession(std::string origin, SyncHttpTimeouts timeouts)
    : origin_(std::move(origin)), timeouts_(timeouts), easy_(curl_easy_init()) {}

SyncHttpSession::~SyncHttpSession() {
  if (easy_ != nullptr) curl_easy_cleanup(easy_);
}

SyncHttpReply SyncHttpSession::Get(std::string_view pathAndQuery, size_t maxBody) {
  std::lock_guard lock(mutex_);
  SyncHttpReply reply;
  if (easy_ == nullptr) {
    reply.error = HttpErrorOf(CURLE_OUT_OF_MEMORY);
    return reply;
  }
  const std::string url = origin_ + std::string(pathAndQuery);
  BodySink sink{&reply.body, maxBody};
  curl_easy_reset(easy_);
  curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
  SetDeviceTransferOptions(easy_);
  curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts_.connect.count()));
  curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts_.whole.count()));
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &KeepBody);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &sink);
  const CURLcode code = curl_easy_perform(easy_);
  if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && sink.full)) {
    reply.error = HttpErrorOf(code);
    reply.body.clear();
    return reply;
  }
  long status = 0;
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  reply.status = static_cast<uint32_t>(status);
  return reply;
}

}  // namespace net
