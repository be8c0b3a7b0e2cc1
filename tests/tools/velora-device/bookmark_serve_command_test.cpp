// velora-device bookmark and serve suggest, each command its own process on
// the test's device root.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/net/sync_http_session.h"
#include "tests/support/free_port.h"
#include "tests/support/process.h"
#include "tests/tools/velora-device/device_command_fixture.h"

namespace velora::testing {
namespace {

// The path is in the device's backslash form; HostFileBytes reads the bytes of the matching host
// file under the device root.
constexpr char16_t kBookmarks[] = u"\\Application Data\\Browser\\bookmarks.adr";

using BookmarkCommandTest = DeviceCommandTest;

// Each add prints the new bookmark's ID, 1 then 2. The hotlist header is written with the first
// bookmark only, and each later add appends one #URL block.
TEST_F(BookmarkCommandTest, AppendsAsTheBrowserWritesWithTheHeaderOnce) {
  ProcessResult first = Run({"bookmark", "add", "Caf\xC3\xA9", "http://one.invalid/a?b=c"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.out, "1\n");
  ProcessResult second = Run({"bookmark", "add", "Two", "http://two.invalid/"});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(second.out, "2\n");
  std::string text = HostFileBytes(kBookmarks);
  // The creation times are the clock's: the rest is fixed.
  for (size_t at = 0; (at = text.find("CREATED=", at)) != std::string::npos;) {
    // 8 is the length of "CREATED=", so only the value is erased. For example,
    // "CREATED=1714550000\n" becomes "CREATED=\n", which the fixed text below can match.
    at += 8;
    text.erase(at, text.find('\n', at) - at);
  }
  EXPECT_EQ(text,
            "Opera Hotlist version 2.0\nOptions: encoding = utf8, version=3\n\n"
            "#URL\n\tID=1\n\tNAME=Caf\xC3\xA9\n\tCREATED=\n\tURL=http://one.invalid/a?b=c\n\n"
            "#URL\n\tID=2\n\tNAME=Two\n\tCREATED=\n\tURL=http://two.invalid/\n\n");
}

// Each is refused as a usage error (exit 2): a missing URL, a remove form, and a name with a line
// break, which would break the line-per-field file. None of them writes to the file.
TEST_F(BookmarkCommandTest, RefusesWhatIsNotOneBookmark) {
  const std::vector<std::vector<std::string>> refused = {
      {"bookmark", "add", "Name"},
      {"bookmark", "remove", "Name", "http://x/"},
      {"bookmark", "add", "Two\nLines", "http://x/"},
  };
  for (const auto& words : refused) EXPECT_EQ(Run(words).exitCode, 2) << words[2];
  EXPECT_EQ(HostFileBytes(kBookmarks), "");
}

struct ServeCase {
  const char* name;
  std::vector<std::string> options;
  std::string target;
  uint32_t status;
  std::string body;
};

class ServeSuggestTest : public DeviceCommandTest, public ::testing::WithParamInterface<ServeCase> {};

TEST_P(ServeSuggestTest, AnswersEachRequestAndPrintsIt) {
  const ServeCase& c = GetParam();
  // A port that is free on loopback lets the server be started on a known number.
  const int port = FreeLoopbackPort();
  std::vector<std::string> words = {"serve", "suggest", "--port", std::to_string(port)};
  words.insert(words.end(), c.options.begin(), c.options.end());
  ChildProcess server(DeviceToolCommand(device_.path(), words));
  // The server prints "port N" once it is listening, so waiting for it keeps the request from
  // racing the bind.
  ASSERT_TRUE(server.WaitForOutput("port " + std::to_string(port) + "\n"));
  net::SyncHttpSession session("http://127.0.0.1:" + std::to_string(port), {});
  const net::SyncHttpReply reply = session.Get(c.target, 4096);
  EXPECT_EQ(reply.error, 0u);
  EXPECT_EQ(reply.status, c.status);
  EXPECT_EQ(reply.body, c.body);
  // The server prints each request as method, target and status, separated by tabs.
  const std::string line = "GET\t" + c.target + "\t" + std::to_string(c.status) + "\n";
  ASSERT_TRUE(server.WaitForOutput(line));
  // SIGTERM must end the server with exit 0, and its whole output is then the port line followed
  // by the single request's line.
  server.Kill(SIGTERM);
  const ProcessResult result = server.Wait();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "port " + std::to_string(port) + "\n" + line);
}

// The reply is a JSON array of the decoded query and three suggestions made from it with " one", "
// two" and " three". In the second case %26, %20 and %22 decode to &, space and a double quote,
// which is JSON-escaped in the body, while the UTF-8 bytes pass through. --status 503 gives that
// status with an empty body.
INSTANTIATE_TEST_SUITE_P(
    Requests, ServeSuggestTest,
    ::testing::Values(ServeCase{"ThreeSuggestions",
                                {},
                                "/suggest?client=velora&q=ra",
                                200,
                                R"(["ra",[["ra one"],["ra two"],["ra three"]]])"},
                      ServeCase{
                          "DecodedAndEscapedQuery",
                          {},
                          "/suggest?q=a%26b%20%22c%22%C3%A9",
                          200,
                          "[\"a&b \\\"c\\\"\xC3\xA9\",[[\"a&b \\\"c\\\"\xC3\xA9 one\"],[\"a&b \\\"c\\\"\xC3\xA9 two\"],"
                          "[\"a&b \\\"c\\\"\xC3\xA9 three\"]]]"},
                      ServeCase{"ServerError", {"--status", "503"}, "/suggest?q=ra", 503, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Refused with exit 2: no route, an unknown route, a non-numeric status, an unknown option, and a
// port above 65535.
TEST_F(DeviceCommandTest, ServeRefusesUnknownRoutesAndOptions) {
  const std::vector<std::vector<std::string>> refused = {
      {"serve"},
      {"serve", "nowhere"},
      {"serve", "suggest", "--status", "abc"},
      {"serve", "suggest", "--colour", "red"},
      {"serve", "suggest", "--port", "70000"},
  };
  for (const auto& words : refused) EXPECT_EQ(Run(words).exitCode, 2) << words.back();
}

}  // namespace
}  // namespace velora::testing
