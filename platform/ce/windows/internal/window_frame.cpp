/*
 * Turns window requests and replies into byte frames and back, writing and reading fields in order
 * through ByteWriter and ByteReader. Encoding builds the kind's body first, then puts magic, kind
 * and body length ahead of it. Decoding comes in two steps: DecodeRequestHeader checks the fixed
 * 12-byte header (magic, known kind, length limit), and DecodeRequestBody then reads a body of
 * that kind. Replies are fixed 16-byte frames of magic, error and value.
 */
#include "platform/ce/windows/internal/window_frame.h"

#include <algorithm>

#include "platform/ce/byte_record.h"

namespace ce::detail {
namespace {

void PutMessage(ByteWriter& out, const MessageRequest& m, bool withData) {
  out.Put64(m.window);
  out.Put32(m.message);
  out.Put64(m.wParam);
  out.Put64(m.lParam);
  // The has-data byte is 1 only for a send whose dataWord is set; a post writes 0 and no data part
  // even when dataWord is set.
  out.Put8(withData && m.dataWord ? 1 : 0);
  if (withData && m.dataWord) {
    out.Put64(*m.dataWord);
    out.Put32(static_cast<uint32_t>(m.data.size()));
    out.PutBytes(m.data);
  }
}

std::optional<MessageRequest> GetMessageFields(ByteReader& in, RequestKind kind) {
  MessageRequest m;
  const auto window = in.Get64();
  const auto message = in.Get32();
  const auto wParam = in.Get64();
  const auto lParam = in.Get64();
  const auto hasData = in.Get8();
  if (!window || !message || !wParam || !lParam || !hasData) return std::nullopt;
  const bool copyData = *message == WM_COPYDATA;
  // A post is refused if it is WM_COPYDATA or has any data byte other than 0. A send must have
  // data exactly when it is WM_COPYDATA: a WM_COPYDATA send with has-data 0, or any other send
  // with 1 (or 2), is refused. Past this line has-data is only 0 or 1.
  if (kind == RequestKind::kPost ? copyData || *hasData != 0 : *hasData != (copyData ? 1 : 0)) return std::nullopt;
  m.window = *window;
  m.message = *message;
  m.wParam = *wParam;
  m.lParam = *lParam;
  if (*hasData == 1) {
    const auto word = in.Get64();
    const auto size = in.Get32();
    // The declared size is checked against kMaxCopyData before GetBytes, so an oversized count
    // never gets a buffer.
    if (!word || !size || *size > kMaxCopyData) return std::nullopt;
    auto data = in.GetBytes(*size);
    if (!data) return std::nullopt;
    m.dataWord = *word;
    m.data = std::move(*data);
  }
  return m;
}

}  // namespace

std::vector<uint8_t> EncodeRequest(const Request& request) {
  ByteWriter body;
  switch (request.kind) {
    case RequestKind::kSend: PutMessage(body, request.message, true); break;
    case RequestKind::kPost: PutMessage(body, request.message, false); break;
    case RequestKind::kActivate:
      body.Put64(request.activate.window);
      body.Put8(request.activate.active ? 1 : 0);
      break;
    case RequestKind::kShow:
      body.Put64(request.show.window);
      body.Put32(request.show.command);
      break;
  }
  ByteWriter frame;
  frame.Put32(kFrameMagic);
  frame.Put32(static_cast<uint32_t>(request.kind));
  // The length counts the body alone, not the 12 header bytes. A kShow body, for example, is 8 + 4
  // = 12 bytes.
  frame.Put32(static_cast<uint32_t>(body.bytes().size()));
  frame.PutBytes(body.bytes());
  return frame.bytes();
}

std::optional<RequestHeader> DecodeRequestHeader(std::span<const uint8_t, kRequestHeaderSize> header) {
  ByteReader in(header);
  const auto magic = in.Get32();
  const auto kind = in.Get32();
  const auto length = in.Get32();
  if (!magic || *magic != kFrameMagic || !kind || !length || *length > kMaxRequestBody) return std::nullopt;
  // Any kind outside the four listed, 1 and 4 among them, falls out of the switch to nullopt.
  switch (static_cast<RequestKind>(*kind)) {
    case RequestKind::kSend:
    case RequestKind::kPost:
    case RequestKind::kActivate:
    case RequestKind::kShow: return RequestHeader{static_cast<RequestKind>(*kind), *length};
  }
  return std::nullopt;
}

std::optional<Request> DecodeRequestBody(RequestKind kind, std::span<const uint8_t> body) {
  ByteReader in(body);
  Request request;
  request.kind = kind;
  switch (kind) {
    case RequestKind::kSend:
    case RequestKind::kPost: {
      auto message = GetMessageFields(in, kind);
      if (!message) return std::nullopt;
      request.message = std::move(*message);
      break;
    }
    case RequestKind::kActivate: {
      const auto window = in.Get64();
      const auto active = in.Get8();
      if (!window || !active || *active > 1) return std::nullopt;
      request.activate = ActivateRequest{*window, *active == 1};
      break;
    }
    case RequestKind::kShow: {
      const auto window = in.Get64();
      const auto command = in.Get32();
      if (!window || !command) return std::nullopt;
      request.show = ShowRequest{*window, *command};
      break;
    }
    default: return std::nullopt;
  }
  // Bytes left over after a well-formed body make the whole request invalid.
  if (!in.AtEnd()) return std::nullopt;
  return request;
}

std::array<uint8_t, kReplySize> EncodeReply(const Reply& reply) {
  ByteWriter out;
  out.Put32(kFrameMagic);
  out.Put32(reply.error);
  out.Put64(reply.value);
  // 4 + 4 + 8 written bytes fill the 16-byte array exactly.
  std::array<uint8_t, kReplySize> bytes{};
  std::copy(out.bytes().begin(), out.bytes().end(), bytes.begin());
  return bytes;
}

std::optional<Reply> DecodeReply(std::span<const uint8_t, kReplySize> bytes) {
  ByteReader in(bytes);
  const auto magic = in.Get32();
  const auto error = in.Get32();
  const auto value = in.Get64();
  if (!magic || *magic != kFrameMagic || !error || !value) return std::nullopt;
  return Reply{*error, *value};
}

}  // namespace ce::detail
