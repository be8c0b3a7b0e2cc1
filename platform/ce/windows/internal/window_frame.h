// What processes of one device root say to each other about their windows.
// A connection carries one request and one reply:
//   request: magic u32, kind u32, body length u32, body
//   reply:   magic u32, error u32 (0 = done), value u64
// All fields little-endian; texts are a unit count and UTF-16LE units.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ce/windows/windows.h"

namespace ce::detail {

constexpr uint32_t kFrameMagic = 0x314D5756;  // "VWM1"
constexpr size_t kRequestHeaderSize = 12;
constexpr size_t kReplySize = 16;
// WM_COPYDATA payloads beyond this are refused rather than buffered.
constexpr uint32_t kMaxCopyData = 1u << 20;
constexpr uint32_t kMaxRequestBody = kMaxCopyData + 64 * 1024;

// Only what must reach a window's thread; finding a window asks no process.
// 1 and 4 were look-ups and are refused.
enum class RequestKind : uint32_t {
  kSend = 2,      // body: message fields -> value: the procedure's result
  kPost = 3,      // body: message fields (no data) -> value: 0
  kActivate = 5,  // body: handle u64, active u8 (0 or 1) -> value: 0
  kShow = 6,      // body: handle u64, command u32 -> value: ShowWindow's answer
};

// Message fields: handle u64, message u32, wParam u64, lParam u64, has data u8,
// and with data: data word u64, byte count u32, bytes. A send of WM_COPYDATA
// has the data and no other message has: the receiver points the procedure's
// lParam at its own copy of them, never at a number from the frame. A post
// never carries WM_COPYDATA, whose lParam could only be the sender's address.
struct MessageRequest {
  uint64_t window = 0;
  uint32_t message = 0;
  uint64_t wParam = 0;
  uint64_t lParam = 0;
  std::optional<uint64_t> dataWord;  // set when the message carries bytes
  std::vector<uint8_t> data;
};

// Active: the window becomes the device's foreground window. Inactive: it
// lost the foreground to a window of the asking process.
struct ActivateRequest {
  uint64_t window = 0;
  bool active = false;
};

struct ShowRequest {
  uint64_t window = 0;
  uint32_t command = 0;
};

struct Request {
  RequestKind kind = RequestKind::kSend;
  MessageRequest message;  // kSend, kPost
  ActivateRequest activate;
  ShowRequest show;
};

struct Reply {
  uint32_t error = 0;
  uint64_t value = 0;
};

struct RequestHeader {
  RequestKind kind;
  uint32_t bodyLength;
};

std::vector<uint8_t> EncodeRequest(const Request& request);
// nullopt for a wrong magic, an unknown kind or a body over the limit.
std::optional<RequestHeader> DecodeRequestHeader(std::span<const uint8_t, kRequestHeaderSize> header);
// nullopt unless the body is exactly one well-formed request of the kind,
// the data part with WM_COPYDATA as above.
std::optional<Request> DecodeRequestBody(RequestKind kind, std::span<const uint8_t> body);

std::array<uint8_t, kReplySize> EncodeReply(const Reply& reply);
std::optional<Reply> DecodeReply(std::span<const uint8_t, kReplySize> bytes);

}  // namespace ce::detail
