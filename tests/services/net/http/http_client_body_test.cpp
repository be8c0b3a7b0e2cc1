// What reaches the stream: gzip, zlib and raw deflate bodies decoded (the
// last after one repair), other encodings as they come, a megabyte of zeros
// whole, bytes after the compressed stream left out, an undecodable body
// failed once, a body past the request's cap failed once, raw, decoded or
// never ending; a POST body as UTF-16 bytes, a HEAD request ending after its
// headers, a redirect followed.
#include <gtest/gtest.h>

#include "tests/services/net/http/compressed.h"
#include "tests/services/net/http/http_client_fixture.h"

namespace velora::testing {
namespace {

const std::string kText = "The quick brown fox jumps over the lazy dog, again and again and again.";

struct DecodeCase {
  const char* name;
  const char* encoding;  // none for ""
  std::string sent;
  Status::Value outcome;
  std::string written;  // on Completed
};

std::vector<DecodeCase> DecodeCases() {
  const std::string zeros(1 << 20, '\0');
  const std::string undecodable(64, '\xff');
  return {
      {"Gzip", "gzip", Compressed(kText, 31), Status::Completed, kText},
      {"GzipInCapitals", "GZIP", Compressed(kText, 31), Status::Completed, kText},
      {"ZlibDeflate", "deflate", Compressed(kText, 15), Status::Completed, kText},
      {"RawDeflate", "deflate", Compressed(kText, -15), Status::Completed, kText},
      {"UnknownEncodingAsItCame", "br", "not really brotli", Status::Completed, "not really brotli"},
      {"NoEncoding", "", kText, Status::Completed, kText},
      {"AMegabyteOfZeros", "gzip", Compressed(zeros, 31), Status::Completed, zeros},
      {"TrailingBytesAreNotBody", "gzip", Compressed(kText, 31) + "trailing junk", Status::Completed, kText},
      {"Undecodable", "gzip", undecodable, Status::Failed, ""},
  };
}

class DecodeTest : public HttpClientTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(DecodeTest, TheStreamGetsTheDecodedBody) {
  const DecodeCase& c = GetParam();
  const int port = AddServer([&](httplib::Server& server) {
                     server.Get("/body", [&](const httplib::Request&, httplib::Response& response) {
                       if (*c.encoding != '\0') response.set_header("Content-Encoding", c.encoding);
                       response.set_content(c.sent, "application/octet-stream");
                     });
                   }).port();
  Heard heard;
  const auto stream = std::make_shared<std::ostringstream>();
  Submit(Info(Url(port, "/body")), heard, stream);
  ASSERT_TRUE(WaitEnded(heard));
  EXPECT_EQ(heard.statuses.back(), c.outcome);
  EXPECT_EQ(heard.Count(Status::Failed) + heard.Count(Status::Completed), 1u);
  if (c.outcome == Status::Completed) {
    const std::string written = Body(stream);
    EXPECT_EQ(written.size(), c.written.size());
    EXPECT_TRUE(written == c.written);
  }
}

INSTANTIATE_TEST_SUITE_P(Encodings, DecodeTest, ::testing::ValuesIn(DecodeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A request that caps its body at 1000 bytes, against bodies around the cap.
constexpr size_t kBodyCap = 1000;

struct BodyCapCase {
  const char* name;
  size_t maxBody;
  const char* encoding;  // none for ""
  std::string sent;      // unused when endless
  bool endless;          // the server never stops sending
  Status::Value outcome;
  size_t written;  // on Completed
};

std::vector<BodyCapCase> BodyCapCases() {
  const std::string atCap(kBodyCap, 'c');
  const std::string overCap(kBodyCap + 1, 'c');
  return {
      {"AtTheCap", kBodyCap, "", atCap, false, Status::Completed, kBodyCap},
      {"OneByteOver", kBodyCap, "", overCap, false, Status::Failed, 0},
      {"DecodedAtTheCap", kBodyCap, "gzip", Compressed(atCap, 31), false, Status::Completed, kBodyCap},
      {"DecodedOneByteOver", kBodyCap, "gzip", Compressed(overCap, 31), false, Status::Failed, 0},
      {"NeverEnding", kBodyCap, "", "", true, Status::Failed, 0},
      {"UncappedTakesAnyLength", 0, "", overCap, false, Status::Completed, kBodyCap + 1},
  };
}

class BodyCapTest : public HttpClientTest, public ::testing::WithParamInterface<BodyCapCase> {};

TEST_P(BodyCapTest, ABodyPastItsCapFailsTheRequest) {
  const BodyCapCase& c = GetParam();
  const int port =
      AddServer([&](httplib::Server& server) {
        server.Get("/body", [&](const httplib::Request&, httplib::Response& response) {
          if (*c.encoding != '\0') response.set_header("Content-Encoding", c.encoding);
          if (!c.endless) {
            response.set_content(c.sent, "application/octet-stream");
            return;
          }
          // Ends only when the client goes away.
          response.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
            const std::string piece(4096, 'e');
            return sink.write(piece.data(), piece.size());
          });
        });
      }).port();
  HTTP::RequestInfo info = Info(Url(port, "/body"));
  info.maxBody = c.maxBody;
  Heard heard;
  const auto stream = std::make_shared<std::ostringstream>();
  Submit(info, heard, stream);
  ASSERT_TRUE(WaitEnded(heard));
  EXPECT_EQ(heard.statuses.back(), c.outcome);
  EXPECT_EQ(heard.Count(Status::Failed) + heard.Count(Status::Completed), 1u);
  if (c.outcome == Status::Completed) {
    EXPECT_EQ(Body(stream).size(), c.written);
  }
  EXPECT_EQ(Client().ActiveCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Lengths, BodyCapTest, ::testing::ValuesIn(BodyCapCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class HttpClientBodyTest : public HttpClientTest {};

TEST_F(HttpClientBodyTest, APostBodyGoesAsUtf16Bytes) {
  std::string received;
  const int port = AddServer([&received](httplib::Server& server) {
                     server.Post("/post", [&received](const httplib::Request& request, httplib::Response& response) {
                       received = request.body;
                       response.set_content("ok", "text/plain");
                     });
                   }).port();
  HTTP::RequestInfo info = Info(Url(port, "/post"));
  info.verb = HTTP::RequestInfo::Post;
  info.body = u"ab";
  Heard heard;
  Submit(info, heard);
  ASSERT_TRUE(WaitEnded(heard));
  ASSERT_EQ(TakenRequests().size(), 1u);
  EXPECT_EQ(TakenRequests()[0].method, "POST");
  // The server's answer came after it read the body.
  EXPECT_EQ(received, std::string("a\0b\0", 4));
}

TEST_F(HttpClientBodyTest, AHeadRequestWithoutAStreamEndsAfterItsHeaders) {
  const int port = AddServer([](httplib::Server& server) {
                     server.Get("/head", [](const httplib::Request&, httplib::Response& response) {
                       response.set_header("ETag", "\"v1\"");
                       response.set_content("a body HEAD never sees", "text/plain");
                     });
                   }).port();
  HTTP::RequestInfo info = Info(Url(port, "/head"));
  info.verb = HTTP::RequestInfo::Head;
  Heard heard;
  Submit(info, heard, nullptr);
  ASSERT_TRUE(WaitEnded(heard));
  EXPECT_EQ(heard.statuses.back(), Status::Completed);
  EXPECT_EQ(heard.Count(Status::ReceivingResponse), 0u);
  ASSERT_EQ(heard.headers.size(), 1u);
  EXPECT_EQ(heard.headers[0].statusCode, 200);
  EXPECT_EQ(heard.headers[0].eTag.value, u"\"v1\"");
  EXPECT_EQ(TakenRequests()[0].method, "HEAD");
}

TEST_F(HttpClientBodyTest, ARedirectIsFollowed) {
  const int port = AddServer([](httplib::Server& server) {
                     server.Get("/old", [](const httplib::Request&, httplib::Response& response) {
                       response.set_redirect("/new", 302);
                     });
                     server.Get("/new", [](const httplib::Request&, httplib::Response& response) {
                       response.set_content("moved here", "text/plain");
                     });
                   }).port();
  Heard heard;
  const auto stream = std::make_shared<std::ostringstream>();
  Submit(Info(Url(port, "/old")), heard, stream);
  ASSERT_TRUE(WaitEnded(heard));
  EXPECT_EQ(heard.statuses.back(), Status::Completed);
  EXPECT_EQ(heard.headers.at(0).statusCode, 200);
  EXPECT_EQ(Body(stream), "moved here");
}

}  // namespace
}  // namespace velora::testing
