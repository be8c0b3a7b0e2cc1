/*
 * Runs blocking GETs on one libcurl easy handle per session, with the session's mutex serving them
 * one at a time. Each request resets the handle, sets its options again and performs the transfer.
 * KeepBody stores body bytes up to the limit, and WatchHeaders hands the final status to the
 * caller's step. Either callback ends the transfer by answering fewer bytes than it was given.
 */
#include "platform/net/sync_http_session.h"

#include <curl/curl.h>

#include <algorithm>
#include <string_view>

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
  // With a limit of 10 and 6 bytes kept, an 8-byte chunk keeps 4 and answers 0, which libcurl
  // takes as a write error. A 4-byte chunk fits exactly and is accepted, and the next chunk is
  // refused.
  if (count < room) return count;
  sink->full = true;
  return count == room ? count : 0;
}

struct HeaderWatch {
  CURL* easy;
  const SyncHttpHeadersStep* step;
  SyncHttpReply* reply;
};

// The blank line that ends a final response's headers ends the sending: the
// caller's step decides whether the body is read.
size_t WatchHeaders(char* bytes, size_t, size_t count, void* data) {
  auto* watch = static_cast<HeaderWatch*>(data);
  const std::string_view line(bytes, count);
  // Only the blank line that closes a header block matters; every other header line is passed
  // through.
  if (line != "\r\n" && line != "\n") return count;
  long status = 0;
  curl_easy_getinfo(watch->easy, CURLINFO_RESPONSE_CODE, &status);
  // An interim response (100 Continue ...): the final one follows.
  if (status < 200) return count;
  watch->reply->reached = SyncHttpStep::Read;
  watch->reply->status = static_cast<uint32_t>(status);
  // An empty step lets the body be read.
  if (*watch->step && !(*watch->step)(watch->reply->status)) {
    watch->reply->stopped = true;
    // Answering 0 makes libcurl stop with a write error, which Get accepts because stopped is set.
    return 0;
  }
  return count;
}

}  // namespace

SyncHttpSession::SyncHttpSession(std::string origin, SyncHttpTimeouts timeouts)
    : origin_(std::move(origin)), timeouts_(timeouts), easy_(curl_easy_init()) {}

std::unique_ptr<SyncHttpSession> SyncHttpSession::Open(std::string origin, SyncHttpTimeouts timeouts) {
  auto session = std::make_unique<SyncHttpSession>(std::move(origin), timeouts);
  if (session->easy_ == nullptr) return nullptr;
  return session;
}

SyncHttpSession::~SyncHttpSession() {
  if (easy_ != nullptr) curl_easy_cleanup(easy_);
}

SyncHttpReply SyncHttpSession::Get(std::string_view pathAndQuery, size_t maxBody, const SyncHttpHeadersStep& headers) {
  std::lock_guard lock(mutex_);
  SyncHttpReply reply;
  if (easy_ == nullptr) {
    reply.error = HttpErrorOf(CURLE_OUT_OF_MEMORY);
    return reply;
  }
  const std::string url = origin_ + std::string(pathAndQuery);
  BodySink sink{&reply.body, maxBody};
  HeaderWatch watch{easy_, &headers, &reply};
  // Reset clears the previous request's options; libcurl keeps the open connection, so the next
  // request can reuse it.
  curl_easy_reset(easy_);
  if (const CURLcode refused = curl_easy_setopt(easy_, CURLOPT_URL, url.c_str()); refused != CURLE_OK) {
    reply.error = HttpErrorOf(refused);
    return reply;
  }
  reply.reached = SyncHttpStep::Send;
  SetDeviceTransferOptions(easy_);
  curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &WatchHeaders);
  curl_easy_setopt(easy_, CURLOPT_HEADERDATA, &watch);
  curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts_.connect.count()));
  curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts_.whole.count()));
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &KeepBody);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &sink);
  const CURLcode code = curl_easy_perform(easy_);
  // A write error counts as a normal end only when a callback stopped the transfer on purpose; any
  // other failure discards the partial body.
  if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && (sink.full || reply.stopped))) {
    reply.error = HttpErrorOf(code);
    reply.body.clear();
    return reply;
  }
  reply.reached = SyncHttpStep::Read;
  // When the watch saw no final header block, the status is taken from libcurl directly.
  if (reply.status == 0) {
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    reply.status = static_cast<uint32_t>(status);
  }
  return reply;
}

}  // namespace net
