// The scripts' file downloader: its constructor's two forms, and the
// arguments its completion hands a Lua listener connected with a context of
// its own and one without.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ce/files/paths.h"
#include "tests/support/application/shell_fixture.h"
#include "tests/support/message_pump.h"
#include "tests/support/net/loopback_http_server.h"

namespace {

using ::testing::HasSubstr;

// Each test gets a started shell, a "\My Documents" folder on the mapped device path for the
// downloads to land in, and a loopback HTTP server that answers "/file" with the text
// "downloaded".
class DownloadBindingsTest : public velora::testing::ShellTest {
 protected:
  void SetUp() override {
    Start();
    std::filesystem::create_directories(*ce::MapPath(u"\\My Documents"));
    server_.server().Get("/file", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("downloaded", "text/plain");
    });
    // The "/file" route is registered before Start, so the server can answer the first request as
    // soon as it runs.
    server_.Start();
  }

  // Runs the dispatcher's entries (the shell's wake-up is not connected
  // here) until the Lua condition holds.
  bool WaitFor(const std::string& condition) {
    // The result is PumpUntil's, so a condition that never holds comes back false, and the
    // ASSERT_TRUE at each call site then stops the test.
    return velora::testing::PumpUntil([&] {
      while (App().GetDispatcher().QueuedCount() > 0) App().GetDispatcher().ProcessOne();
      // Eval hands back the Lua value as text, so the condition counts as met only when it reads
      // exactly "true".
      return Eval(condition) == "true";
    });
  }

  std::string Source() { return "WebURL('http://127.0.0.1:" + std::to_string(server_.port()) + "/file')"; }

  velora::testing::LoopbackHttpServer server_;
};

TEST_F(DownloadBindingsTest, ListenersHearTheDownloaderTheOutcomeAndTheContext) {
  RunLua(
      "withOwn, withoutOwn = nil, nil\n"
      "d = HttpFileDownloader(" +
      Source() +
      ", URL('\\\\My Documents\\\\f.txt'), 'downloader context')\n"
      "d.OnCompletion:Connect(function(...) withOwn = {...} end, 'own context')\n"
      "d.OnCompletion:Connect(function(...) withoutOwn = {...} end)\n"
      "d:StartDownload()\n");
  // Only withoutOwn is awaited; the checks of withOwn below rely on both listeners having run by
  // the time this one has.
  ASSERT_TRUE(WaitFor("withoutOwn ~= nil"));
  EXPECT_EQ(Eval("#withOwn"), "4");
  EXPECT_EQ(Eval("withOwn[1]"), "own context");
  // swig_equals compares the wrapped objects, so the listener's argument counts as the downloader
  // held in d even if it is a different Lua userdata.
  EXPECT_EQ(Eval("swig_equals(withOwn[2], d)"), "true");
  EXPECT_EQ(Eval("withOwn[3] == FileDownloadStatus_Success"), "true");
  EXPECT_EQ(Eval("withOwn[4]"), "downloader context");
  EXPECT_EQ(Eval("#withoutOwn"), "3");
  EXPECT_EQ(Eval("swig_equals(withoutOwn[1], d)"), "true");
  // The listener without a context of its own gets the status as its second argument, and it reads
  // "0" here, where withOwn's status compared equal to FileDownloadStatus_Success.
  EXPECT_EQ(Eval("withoutOwn[2]"), "0");
  EXPECT_EQ(Eval("withoutOwn[3]"), "downloader context");
}

TEST_F(DownloadBindingsTest, WithoutAContextTheListenerHearsNil) {
  RunLua(
      "heard = nil\n"
      "d = HttpFileDownloader(" +
      Source() +
      ", URL('\\\\My Documents\\\\g.txt'))\n"
      "d.OnlyDownloadIfModified = true\n"
      "d.OnCompletion:Connect(function(...) heard = {n = select('#', ...), ...} end)\n"
      "d:StartDownload()\n");
  ASSERT_TRUE(WaitFor("heard ~= nil"));
  // Three arguments arrive even without a downloader context: the third is passed, but as nil.
  EXPECT_EQ(Eval("heard.n"), "3");
  EXPECT_EQ(Eval("heard[3]"), "nil");
  EXPECT_EQ(Eval("d:GetOnlyDownloadIfModified()"), "true");
  EXPECT_EQ(Eval("d.Context"), "nil");
}

TEST_F(DownloadBindingsTest, TheRequestIdentifierIsNamedByItsTypeAndItsTypedef) {
  // swig_type names the pointer by both of its types, the underlying integer type and the
  // RequestID typedef, joined by '|'.
  EXPECT_EQ(Eval("swig_type(HttpFileDownloader(" + Source() + ", URL('\\\\My Documents\\\\h.txt')):GetRequestID())"),
            "unsigned __int64 *|Velora::Services::HTTP::RequestID *");
}

TEST_F(DownloadBindingsTest, OtherArgumentCountsAreRefused) {
  // Zero, one and four arguments all miss both constructor forms, which take either two or three;
  // the streamed call text names the case that failed.
  for (const char* call : {"return HttpFileDownloader()",
                           "return HttpFileDownloader(WebURL('http://a/'))",
                           "return HttpFileDownloader(WebURL('http://a/'), URL('\\\\x'), 1, 2)"}) {
    EXPECT_THAT(Failure(Movie().GetLuaState(), call),
                HasSubstr("No matching function for overloaded 'new_HttpFileDownloader'"))
        << call;
  }
}

}  // namespace
