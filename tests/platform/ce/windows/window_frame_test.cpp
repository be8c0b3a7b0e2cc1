/*
 * These tests cover the byte frames that carry window requests and replies between processes.
 * EncodeRequest writes a 12-byte header and then a body. The header holds four magic bytes, the
 * kind and the body length, all little-endian. DecodeRequestHeader and DecodeRequestBody check the
 * two parts separately, so a reader can take the header first and then read exactly the body
 * length. Replies are fixed 16-byte frames holding an error and a value.
 */
#include "platform/ce/windows/internal/window_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ce::detail::DecodeReply;
using ce::detail::DecodeRequestBody;
using ce::detail::DecodeRequestHeader;
using ce::detail::EncodeReply;
using ce::detail::EncodeRequest;
using ce::detail::kRequestHeaderSize;
using ce::detail::MessageRequest;
using ce::detail::Request;
using ce::detail::RequestKind;

// Encodes the request, decodes the header from its first kRequestHeaderSize bytes, checks that the
// kind and body length match the frame, and decodes the rest as the body. It returns nullopt if
// any step fails.
std::optional<Request> RoundTrip(const Request& request) {
  const auto frame = EncodeRequest(request);
  const auto header =
      DecodeRequestHeader(std::span<const uint8_t, kRequestHeaderSize>(frame.data(), kRequestHeaderSize));
  if (!header || header->kind != request.kind || header->bodyLength != frame.size() - kRequestHeaderSize) {
    return std::nullopt;
  }
  return DecodeRequestBody(header->kind, std::span(frame).subspan(kRequestHeaderSize));
}

TEST(WindowFrameTest, SendCarriesFullWidthParametersAndTheData) {
  Request request;
  request.kind = RequestKind::kSend;
  // The window, wParam and lParam set bits in both 32-bit halves, so a field narrowed to 32 bits
  // would not come back equal. The data word is 1 and the data is six bytes.
  request.message = MessageRequest{0x1234567890ABCDEFull,
                                   WM_COPYDATA,
                                   0xFFFFFFFF00000001ull,
                                   0x8000000000000002ull,
                                   1,
                                   {0x20, 0x00, 0x2D, 0x00, 0x00, 0xD8}};
  const auto decoded = RoundTrip(request);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->message.window, request.message.window);
  EXPECT_EQ(decoded->message.message, request.message.message);
  EXPECT_EQ(decoded->message.wParam, request.message.wParam);
  EXPECT_EQ(decoded->message.lParam, request.message.lParam);
  EXPECT_EQ(decoded->message.dataWord, std::optional<uint64_t>(1));
  EXPECT_EQ(decoded->message.data, request.message.data);
}

TEST(WindowFrameTest, RepliesAreLittleEndianAtFixedOffsets) {
  // 1460 is 0x05B4 and is written as B4 05 00 00 at bytes 4-7 after the magic. The value 0x0A0B
  // fills bytes 8-15 as 0B 0A followed by six zeros.
  const auto reply = EncodeReply({1460, 0x0A0B});
  const std::array<uint8_t, 16> expectedReply = {
      0x56, 0x57, 0x4D, 0x31, 0xB4, 0x05, 0, 0, 0x0B, 0x0A, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(reply, expectedReply);
  const auto decoded = DecodeReply(reply);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->error, 1460u);
  EXPECT_EQ(decoded->value, 0x0A0Bu);
}

TEST(WindowFrameTest, ActivateCarriesTheHandleAndTheStateAtFixedOffsets) {
  for (const bool active : {false, true}) {
    Request request;
    request.kind = RequestKind::kActivate;
    // The kind is 5 at bytes 4-7 and the body length is 9 at bytes 8-11. The body is the 8-byte
    // handle, low byte first, followed by one state byte of 0 or 1. The loop checks both states.
    request.activate = {0x0102030405060708ull, active};
    const std::vector<uint8_t> expected = {0x56, 0x57, 0x4D, 0x31, 5,    0,    0,
                                           0,    9,    0,    0,    0,    0x08, 0x07,
                                           0x06, 0x05, 0x04, 0x03, 0x02, 0x01, static_cast<uint8_t>(active)};
    EXPECT_EQ(EncodeRequest(request), expected) << active;
    const auto decoded = RoundTrip(request);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->activate.window, request.activate.window);
    EXPECT_EQ(decoded->activate.active, active);
  }
}

TEST(WindowFrameTest, MalformedHeadersAreRefused) {
  // Each case is a 12-byte header that the decoder must refuse. On failure, byte 4 (the kind) is
  // printed to tell the cases apart.
  const std::vector<std::array<uint8_t, kRequestHeaderSize>> cases = {
      {0x56, 0x57, 0x4D, 0x32, 1, 0, 0, 0, 0, 0, 0, 0},  // wrong magic
      {0x56, 0x57, 0x4D, 0x31, 0, 0, 0, 0, 0, 0, 0, 0},  // kind 0
      {0x56, 0x57, 0x4D, 0x31, 7, 0, 0, 0, 0, 0, 0, 0},  // unknown kind
      // Look-ups, which read the device's records and ask no process.
      {0x56, 0x57, 0x4D, 0x31, 1, 0, 0, 0, 0, 0, 0, 0},
      {0x56, 0x57, 0x4D, 0x31, 4, 0, 0, 0, 8, 0, 0, 0},
      {0x56, 0x57, 0x4D, 0x31, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},  // body beyond the limit
  };
  for (const auto& header : cases) EXPECT_FALSE(DecodeRequestHeader(header)) << int(header[4]);
}

// The message fields of a WM_COPYDATA to handle 0, up to its data flag.
std::vector<uint8_t> CopyDataFields(uint8_t hasData) {
  // The 28 bytes before the flag hold the window, the message and both parameters, with the
  // message starting at byte 8. WM_COPYDATA fits in that one low byte.
  std::vector<uint8_t> body(28, 0);
  body[8] = static_cast<uint8_t>(WM_COPYDATA);
  body.push_back(hasData);
  return body;
}

TEST(WindowFrameTest, ShowCarriesTheHandleAndTheCommandAtFixedOffsets) {
  Request request;
  request.kind = RequestKind::kShow;
  request.show = {0x0102030405060708ull, SW_SHOW};
  // The kind is 6 and the body length is 12: the 8-byte handle followed by a 4-byte command, where
  // SW_SHOW is 5.
  const std::vector<uint8_t> expected = {0x56, 0x57, 0x4D, 0x31, 6,    0,    0,    0,    12, 0, 0, 0,
                                         0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 5,  0, 0, 0};
  EXPECT_EQ(EncodeRequest(request), expected);
  const auto decoded = RoundTrip(request);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->show.window, request.show.window);
  EXPECT_EQ(decoded->show.command, 5u);
}

TEST(WindowFrameTest, MalformedBodiesAreRefused) {
  struct Case {
    const char* what;
    RequestKind kind;
    std::vector<uint8_t> body;
  };
  // Each body has one defect: a wrong length, an out-of-range state, or data where the kind or
  // message allows none. WM_COPYDATA must be sent, and it must carry its data.
  const std::vector<Case> cases = {
      {"activate without its state", RequestKind::kActivate, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"activate state not 0 or 1", RequestKind::kActivate, {1, 2, 3, 4, 5, 6, 7, 8, 2}},
      {"activate with a trailing byte", RequestKind::kActivate, {1, 2, 3, 4, 5, 6, 7, 8, 1, 0}},
      {"show without its command", RequestKind::kShow, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"show with a trailing byte", RequestKind::kShow, {1, 2, 3, 4, 5, 6, 7, 8, 5, 0, 0, 0, 0}},
      {"send cut in the parameters", RequestKind::kSend, std::vector<uint8_t>(20, 0)},
      {"data byte count beyond the body",
       RequestKind::kSend,
       [] {
         // The body is the fields, flag 1 and an 8-byte data word, then a 4-byte count of 16, but
         // only one data byte follows.
         std::vector<uint8_t> body(28, 0);
         body.push_back(1);
         body.insert(body.end(), 8, 0);
         body.insert(body.end(), {0x10, 0, 0, 0, 0xAA});
         return body;
       }()},
      {"copy data sent without its data", RequestKind::kSend, CopyDataFields(0)},
      {"copy data posted", RequestKind::kPost, CopyDataFields(0)},
      {"copy data posted with its data",
       RequestKind::kPost,
       [] {
         std::vector<uint8_t> body = CopyDataFields(1);
         // The twelve zero bytes are a data word and a zero count, so even empty data on a post is
         // refused.
         body.insert(body.end(), 12, 0);
         return body;
       }()},
      {"another message sent with data",
       RequestKind::kSend,
       [] {
         std::vector<uint8_t> body(28, 0);
         // Little-endian, the message here is 0xC001, not WM_COPYDATA, so a data flag of 1 is
         // refused.
         body[8] = 0x01;
         body[9] = 0xC0;
         body.push_back(1);
         body.insert(body.end(), 12, 0);
         return body;
       }()},
      {"post with data",
       RequestKind::kPost,
       [] {
         std::vector<uint8_t> body(28, 0);
         body.push_back(1);
         body.insert(body.end(), 12, 0);
         return body;
       }()},
  };
  // DecodeRequestBody gets only the kind and the body, with no header. The case's text names any
  // case that was wrongly accepted.
  for (const auto& c : cases) EXPECT_FALSE(DecodeRequestBody(c.kind, c.body)) << c.what;
}

}  // namespace
