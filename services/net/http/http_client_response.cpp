// The HTTP client's side of the transport's notifications, on the UI
// thread: the request's progress, its headers, and its body read in pieces
// of 576 bytes and decoded on the way to the stream.
#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/velora_assert.h"
#include "services/net/http/http_client.h"
#include "services/net/http/request_state.h"
#include "services/net/http/response_header_reader.h"

namespace Velora::Services::HTTP {
namespace {

// Only gzip and deflate, compared without regard to case, start the decoder; a body with any other
// encoding goes to the stream as received.
bool IsEncoded(const Velora::string& encoding) {
  return encoding.caselessEqual(Velora::string(u"gzip")) == 1 ||
         encoding.caselessEqual(Velora::string(u"deflate")) == 1;
}

}  // namespace

void WinInetHTTPClient::ThreadsafeInternetStatusCallback(net::HttpHandle handle, uint32_t notification,
                                                         net::AsyncResult result) {
  // Reached through the relay's post, so this runs on the UI thread even though the transport
  // notified on its own thread.
  VELORA_ASSERT(OnUiThread());
  Log(0, u"Threadsafe internet status callback ", u"hInternet ", handle, u" dwInternetStatus ", notification);
  // A notification for a handle that no request in the list holds is dropped.
  const StatePtr state = requests_.Holding(handle);
  if (!state) {
    Log(0, u"unable to match to request");
    return;
  }
  Log(0, u"requestid is ", state->id);
  if (Logs(0)) Log(0, u"path is ", state->info.url.ToLogString());
  // A cancelled request, including one replaced by its alternate-path copy, gets no further
  // handling.
  if (state->status == Status::Cancelled) return;
  // The counter tracks nested handling of this request; a removal flagged as removeWhenHandled
  // meanwhile runs only once the outermost handling has returned.
  ++state->handling;
  HandleNotification(state, notification, result);
  --state->handling;
  if (state->handling == 0 && state->removeWhenHandled) RemoveRequest(state);
}

void WinInetHTTPClient::HandleNotification(const StatePtr& state, uint32_t notification, net::AsyncResult result) {
  switch (notification) {
    case net::kNotifyConnectingToServer:
      state->status = Status::ConnectingToServer;
      Report(state);
      return;
    case net::kNotifyConnectedToServer:
      state->status = Status::ConnectedToServer;
      Report(state);
      return;
    case net::kNotifySendingRequest:
      state->status = Status::SendingRequest;
      Report(state);
      return;
    case net::kNotifyReceivingResponse:
    case net::kNotifyClosingConnection: return;
    case net::kNotifyConnectionClosed:
    case net::kNotifyHandleClosing:
      // While the body is being read, a close is left to the read loop, which ends the request
      // itself.
      if (state->status == Status::ReceivingResponse) return;
      Log(0, u"closing or closed");
      // A close before the request completed or failed counts as a reset and fails it.
      if (state->status != Status::Completed && state->status != Status::Failed) {
        Log(0, u"connection reset");
        state->status = Status::Failed;
      }
      EndRequest(state);
      return;
    case net::kNotifyRequestComplete: RequestComplete(state, result); return;
    default: return;
  }
}

void WinInetHTTPClient::RequestComplete(const StatePtr& state, net::AsyncResult result) {
  // A completion after the request has already ended is ignored.
  if (state->status == Status::Completed || state->status == Status::Failed) return;
  if (result.error != 0) {
    Log(0, u"async_result error ", result.error);
    // Only a cannot-connect error retries, and only when the alternate path has not been tried, a
    // connection exists and the manager answers 1; every other error fails the request.
    if (result.error == net::kErrorCannotConnect && !state->alternateTried && state->connection &&
        manager_->TryAlternatePath(state->connection) == 1) {
      TryAlternatePath(state);
    } else {
      FailRequest(state);
    }
    return;
  }
  // Without a stream the request is headers-only: the first successful completion delivers the
  // headers and completes it.
  if (!state->stream) {
    if (!TakeHeaders(state)) return;
    Log(0, u"status::completed for headeronly");
    state->status = Status::Completed;
    // The request handle is closed before EndRequest runs.
    state->handles.CloseRequest(transport_);
    EndRequest(state);
    return;
  }
  // ReceivingResponse means the first response was already handled, so this completion belongs to
  // a read that returned pending.
  if (state->status == Status::ReceivingResponse) {
    // The read that was pending has data, or the end, for us now.
    ReadOn(state);
    return;
  }
  FirstResponse(state);
}

std::optional<ResponseHeaders> WinInetHTTPClient::TakeHeaders(const StatePtr& state) {
  ResponseHeaders headers;
  if (!ReadResponseHeaders(state, &headers)) {
    FailRequest(state);
    return std::nullopt;
  }
  CallHeaders(state, headers);
  // The headers callback may have cancelled or failed the request; then nothing more is done with
  // it.
  if (Left(*state)) return std::nullopt;
  return headers;
}

void WinInetHTTPClient::TryAlternatePath(const StatePtr& state) {
  Log(0, u"attemping alternate path");
  // The old handles are closed and the state is marked Cancelled, so notifications still arriving
  // for them are dropped; the copy keeps the same number with alternateTried set, so a second
  // cannot-connect fails instead of retrying.
  CloseRequest(*state);
  // Gone from the list under its number, which the copy takes over.
  state->status = Status::Cancelled;
  RemoveRequest(state);
  Admit(state->info, state->statusCallback, state->headersCallback, state->stream, state->id, true);
}

void WinInetHTTPClient::FirstResponse(const StatePtr& state) {
  state->status = Status::ReceivingResponse;
  // The status callback may end the request, so this is checked before the headers are read.
  Report(state);
  if (Left(*state)) return;
  const std::optional<ResponseHeaders> taken = TakeHeaders(state);
  if (!taken) return;
  const ResponseHeaders& headers = *taken;
  // The Last-Modified value is kept under the URL's full string.
  if (headers.lastModified.set) remembered_.Remember(state->info.url.ToString(), headers.lastModified.value);
  if (headers.contentEncoding.set && IsEncoded(headers.contentEncoding.value)) {
    Log(0, u"Content Encoding : ", headers.contentEncoding.value);
    // The decoder starts before the first read, so every chunk of the body passes through it.
    state->decoder.Start();
    state->decoding = true;
  }
  // The count measures this response's written bytes against the request's maxBody.
  state->bodyWritten = 0;
  ReadOn(state);
}

void WinInetHTTPClient::ReadOn(const StatePtr& state) {
  // Reads whatever the transport has ready until a read is pending, fails or ends the body; for
  // example, a 1500-byte body already received is taken as 576, 576 and 348 bytes, and then a read
  // of 0 bytes completes it.
  for (;;) {
    uint32_t read = 0;
    const uint32_t answer =
        transport_.Read(state->handles.request, reinterpret_cast<uint8_t*>(state->buffer.data()), kReadSize, &read);
    // The next completion says that there is more to read.
    if (answer == net::kErrorIoPending) return;
    if (answer != 0) {
      Log(0, u"read failed ", answer);
      FailRequest(state);
      return;
    }
    if (!ProcessChunk(state, read)) return;
  }
}

bool WinInetHTTPClient::ProcessChunk(const StatePtr& state, uint32_t bytes) {
  // A read of zero bytes marks the end of the body.
  if (bytes == 0) {
    CompleteBody(state);
    return false;
  }
  if (!state->decoding) {
    // Reading goes on only while the request is still in the list and has not been cancelled or
    // failed.
    if (WriteBody(state, state->buffer.data(), bytes)) return !Left(*state);
    state->status = Status::Failed;
    EndRequest(state);
    return false;
  }
  // Taking the repair flag beforehand means the workaround is logged only on the chunk where it
  // first turns on.
  const bool repairedBefore = state->decoder.Repaired();
  // Decoded output goes through WriteBody, so the cap counts decoded bytes, not compressed ones.
  const BodyDecoder::Result result = state->decoder.Feed(
      reinterpret_cast<const uint8_t*>(state->buffer.data()), bytes, [&](const char* out, size_t size) {
        return WriteBody(state, out, size);
      });
  if (!repairedBefore && state->decoder.Repaired()) Log(0, u"Working around server bugs in deflate encoding");
  switch (result) {
    case BodyDecoder::Result::More: return true;
    case BodyDecoder::Result::End:
      // What follows the compressed stream is not part of the body.
      CompleteBody(state);
      return false;
    case BodyDecoder::Result::Failed:
      state->status = Status::Failed;
      EndRequest(state);
      return false;
  }
  return false;
}

bool WinInetHTTPClient::WriteBody(const StatePtr& state, const char* bytes, size_t size) {
  // Read to its end, a body longer than its caller takes would hold the
  // request open for as long as the server keeps sending.
  const size_t maxBody = state->info.maxBody;
  // A maxBody of 0 means no cap; bodyWritten only grows after passing this test, so the
  // subtraction cannot go below zero; for example, with a cap of 1000, 900 bytes written and a
  // chunk of 200, 200 > 100 fails.
  if (maxBody != 0 && size > maxBody - state->bodyWritten) {
    Log(0, u"body longer than ", static_cast<uint64_t>(maxBody), u" bytes, failing");
    return false;
  }
  state->bodyWritten += size;
  state->stream->write(bytes, static_cast<std::streamsize>(size));
  // A raw body that overflows its stream still completes (the stream keeps
  // the failure); a decoded one may be any size, so overflowing fails it.
  return !state->decoding || !state->stream->fail();
}

void WinInetHTTPClient::CompleteBody(const StatePtr& state) {
  if (state->decoding) {
    // Output still held by the decoder is written under the same cap.
    const BodyDecoder::Result drained =
        state->decoder.Finish([&](const char* out, size_t size) { return WriteBody(state, out, size); });
    state->decoding = false;
    if (drained == BodyDecoder::Result::Failed) {
      state->status = Status::Failed;
      EndRequest(state);
      return;
    }
  }
  Log(0, u"status::completed");
  state->status = Status::Completed;
  state->stream->flush();
  // The client drops its reference to the stream once the body is flushed.
  state->stream.reset();
  state->handles.CloseRequest(transport_);
  EndRequest(state);
}

bool WinInetHTTPClient::ReadResponseHeaders(const StatePtr& state, ResponseHeaders* headers) {
  if (!HTTP::ReadResponseHeaders(transport_, state->handles.request, headers)) {
    Log(0, u"the response's headers are not readable");
    return false;
  }
  Log(0, u"Status code: ", headers->statusCode);
  return true;
}

}  // namespace Velora::Services::HTTP
