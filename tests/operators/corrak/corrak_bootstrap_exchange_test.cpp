// The bootstrap's exchange with a provisioning server on the loopback
// interface: the identity it posts and what the script hears.
#include <gtest/gtest.h>

#include <optional>

#include "operators/corrak/corrak_bootstrap.h"
#include "platform/ce/registry/registry.h"
#include "platform/ril/ril.h"
#include "platform/ril/tapi.h"
#include "tests/operators/corrak/announced_body_server.h"
#include "tests/operators/corrak/corrak_client_fixture.h"
#include "tests/support/net/fake_connection_manager.h"

namespace velora::testing {
namespace {

using Velora::Services::CorrakBootstrap::CCorrakBootstrap;
namespace BootstrapStatus = Velora::Services::CorrakBootstrap::CorrakBootstrapStatus;

// The registry key under which the MEID and NAI_Slot1 values are written.
constexpr char16_t kPhoneInfo[] = u"Software\\Zeq\\PhoneInfo";
// Written as Absent or InitializeError to make the radio fail; the test only asks whether these
// settings are zero.
constexpr DWORD kFailure = 0x80004005;

// What the provisioning server took.
struct Posted {
  std::string body;
  // The header's text, compared with the size of the body that arrived.
  std::string contentLength;
  std::string contentType;
  std::string userAgent;
  std::string meid, msisdn, nai;  // the form's values as the server decoded them
};

// What the script heard.
struct Heard {
  // Filled by the bootstrap's events; completions are kept in UTF-8 so they compare with
  // std::string.
  std::vector<BootstrapStatus::Value> statuses;
  std::vector<std::string> completions;

  void Status(BootstrapStatus::Value status) { statuses.push_back(status); }
  void Completion(Velora::string text) { completions.push_back(ce::Utf16ToUtf8(text.view())); }
};

class BootstrapExchangeTest : public CorrakClientTest {
 protected:
  void SetUp() override {
    CorrakClientTest::SetUp();
    // The handlers run on the server's own thread; port_ is stored from the server this returns.
    port_ = AddServer([this](httplib::Server& server) {
              server.Post("/provision", [this](const httplib::Request& request, httplib::Response& response) {
                // posted_ is written here and read by Taken on the test's thread, so both hold
                // postedMutex_.
                std::lock_guard lock(postedMutex_);
                posted_ = Posted{request.body,
                                 request.get_header_value("Content-Length"),
                                 request.get_header_value("Content-Type"),
                                 request.get_header_value("User-Agent"),
                                 request.get_param_value("MEID"),
                                 request.get_param_value("MSISDN"),
                                 request.get_param_value("NAI")};
                response.set_content("welcome", "text/plain");
              });
              server.Post("/missing", [](const httplib::Request&, httplib::Response& response) {
                response.status = 404;
                response.set_content("no such page", "text/plain");
              });
              server.Post("/moved", [this](const httplib::Request&, httplib::Response& response) {
                // Redirects to /provision on the same server; port_ is read when the request
                // arrives, after SetUp has stored it.
                response.set_redirect(HttpClientTest::Url(port_, "/provision"), 302);
              });
              server.Post("/held", [this](const httplib::Request&, httplib::Response& response) {
                // Holds the answer until the test opens gate_, so an exchange can be stopped while
                // its POST is in flight.
                gate_.Wait();
                response.set_content("late", "text/plain");
              });
              // Says nothing for 3 s, then welcomes.
              server.Post("/silent", [this](const httplib::Request&, httplib::Response& response) {
                // The silent-server test sets a 300 ms time-out, which ends the exchange long
                // before these 3 s pass.
                gate_.WaitAtMost(std::chrono::seconds(3));
                response.set_content("welcome", "text/plain");
              });
            }).port();
  }
  void TearDown() override {
    // The bootstraps are destroyed first, while the client and the servers they use still exist.
    bootstraps_.clear();
    CorrakClientTest::TearDown();
  }

  CCorrakBootstrap& Bootstrap(Heard& heard) {
    // Each bootstrap gets its own fake connection manager and its own listeners. The unique_ptrs
    // keep the returned references valid as the vector grows.
    bootstraps_.push_back(std::make_unique<CCorrakBootstrap>(&Corrak(), std::make_shared<FakeConnectionManager>()));
    CCorrakBootstrap& bootstrap = *bootstraps_.back();
    bootstrap.OnStatus.Connect(&heard, &Heard::Status);
    bootstrap.OnCompletion.Connect(&heard, &Heard::Completion);
    return bootstrap;
  }

  void Start(CCorrakBootstrap& bootstrap, const std::string& path) {
    bootstrap.Start(Velora::string::__UTF8ToBString(HttpClientTest::Url(port_, path).c_str()));
  }

  static bool WaitCompleted(const Heard& heard) {
    // True once any completion text has arrived.
    return PumpUntil([&] { return !heard.completions.empty(); });
  }

  std::optional<Posted> Taken() {
    std::lock_guard lock(postedMutex_);
    // Returns a copy, which stays empty until something has been posted to /provision.
    return posted_;
  }

  int port_ = 0;
  std::mutex postedMutex_;
  std::optional<Posted> posted_;
  std::vector<std::unique_ptr<CCorrakBootstrap>> bootstraps_;
};

struct IdentityCase {
  const char* name;
  DWORD absent;           // the radio library is missing
  DWORD initializeError;  // the radio does not open
  std::u16string meid, number, nai;
  std::string body;  // as it went on the wire
  std::string nai8;  // NAI as the server decoded it
};

void PrintTo(const IdentityCase& c, std::ostream* out) { *out << c.name; }

class BootstrapIdentityTest : public BootstrapExchangeTest, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(BootstrapIdentityTest, TheIdentityIsPostedAsAFormTheServerDecodesWhole) {
  const IdentityCase& c = GetParam();
  // Both radio settings and all three identity values are written in every case, so only the radio
  // decides whether the values are read.
  ASSERT_TRUE(SUCCEEDED(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kRadioInterfaceKey, u"Absent", c.absent)));
  ASSERT_TRUE(
      SUCCEEDED(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kRadioInterfaceKey, u"InitializeError", c.initializeError)));
  ASSERT_TRUE(SUCCEEDED(RegistrySetString(HKEY_LOCAL_MACHINE, kPhoneInfo, u"MEID", c.meid.c_str())));
  ASSERT_TRUE(SUCCEEDED(RegistrySetString(HKEY_LOCAL_MACHINE, kPhoneInfo, u"NAI_Slot1", c.nai.c_str())));
  ASSERT_TRUE(SUCCEEDED(SetCellularLineAddress(c.number)));
  Heard heard;
  CCorrakBootstrap& bootstrap = Bootstrap(heard);
  Start(bootstrap, "/provision");
  ASSERT_TRUE(WaitCompleted(heard));
  EXPECT_EQ(heard.completions, std::vector<std::string>{"Closed"});
  const std::optional<Posted> posted = Taken();
  ASSERT_TRUE(posted.has_value());
  EXPECT_EQ(posted->body, c.body);
  EXPECT_EQ(posted->contentLength, std::to_string(c.body.size()));
  EXPECT_EQ(posted->contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(posted->userAgent, "Mozilla/4.0");
  EXPECT_EQ(posted->nai, c.nai8);
  // The identity counts as read only when the radio is present and opens. Otherwise the MEID, the
  // MSISDN and the bootstrap's NAI are all empty, and the expected decoded NAI is empty too.
  const bool read = c.absent == 0 && c.initializeError == 0;
  EXPECT_EQ(posted->meid, read ? ce::Utf16ToUtf8(c.meid) : "");
  EXPECT_EQ(posted->msisdn, read ? ce::Utf16ToUtf8(c.number) : "");
  EXPECT_EQ(bootstrap.GetNAI().view(), read ? c.nai : u"");
}

// Values are form-encoded. In PlusInTheNai the plus goes as %2B so the server does not decode it
// as a space, while @ is sent as it is. In FormCharacters, the &, =, space and % characters become
// %26, %3D, %20 and %25. NonAscii sends the NAI's UTF-8 bytes, each percent-encoded, and the
// server decodes the same UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Identities, BootstrapIdentityTest,
    ::testing::Values(
        IdentityCase{"RadioAbsent", kFailure, 0, u"A100", u"5551234", u"me@x", "MEID=&MSISDN=&NAI=", ""},
        IdentityCase{"RadioDoesNotOpen", 0, kFailure, u"A100", u"5551234", u"me@x", "MEID=&MSISDN=&NAI=", ""},
        IdentityCase{"PlusInTheNai",
                     0,
                     0,
                     u"A1000012345678",
                     u"5551234567",
                     u"user+x@realm",
                     "MEID=A1000012345678&MSISDN=5551234567&NAI=user%2Bx@realm",
                     "user+x@realm"},
        IdentityCase{
            "FormCharacters", 0, 0, u"1", u"2", u"a&b=c d%", "MEID=1&MSISDN=2&NAI=a%26b%3Dc%20d%25", "a&b=c d%"},
        IdentityCase{"NonAscii",
                     0,
                     0,
                     u"1",
                     u"2",
                     u"\u00fc\u20ac",
                     "MEID=1&MSISDN=2&NAI=%C3%BC%E2%82%AC",
                     "\xc3\xbc\xe2\x82\xac"}),
    [](const auto& info) { return std::string(info.param.name); });

// last is the status the bootstrap must reach, and completions are the texts OnCompletion must
// carry.
struct OutcomeCase {
  const char* name;
  const char* path;
  bool errorHeard;  // OnStatus fired Error
  std::vector<std::string> completions;
  BootstrapStatus::Value last;
};

void PrintTo(const OutcomeCase& c, std::ostream* out) { *out << c.name; }

class BootstrapOutcomeTest : public BootstrapExchangeTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(BootstrapOutcomeTest, TheScriptHearsHowTheExchangeEnded) {
  const OutcomeCase& c = GetParam();
  Heard heard;
  CCorrakBootstrap& bootstrap = Bootstrap(heard);
  Start(bootstrap, c.path);
  // Both the final status and a completion must have arrived before the results are checked.
  ASSERT_TRUE(PumpUntil([&] { return bootstrap.GetStatus() == c.last && !heard.completions.empty(); }));
  std::vector<std::string> completions = c.completions;
  for (std::string& each : completions) {
    // An expected completion of PROVISION becomes the /provision address on port_, which is only
    // known once SetUp has run.
    if (each == "PROVISION") each = HttpClientTest::Url(port_, "/provision");
  }
  EXPECT_EQ(heard.completions, completions);
  // Error is fired only for NotFound. Redirect and Completed are never fired through OnStatus,
  // even when Completed is the final status.
  EXPECT_EQ(std::ranges::count(heard.statuses, BootstrapStatus::Error) > 0, c.errorHeard);
  EXPECT_EQ(std::ranges::count(heard.statuses, BootstrapStatus::Redirect), 0);
  EXPECT_EQ(std::ranges::count(heard.statuses, BootstrapStatus::Completed), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, BootstrapOutcomeTest,
    ::testing::Values(OutcomeCase{"Welcomed", "/provision", false, {"Closed"}, BootstrapStatus::Completed},
                      OutcomeCase{"NotFound", "/missing", true, {"Closed"}, BootstrapStatus::Error},
                      OutcomeCase{"Redirected", "/moved", false, {"PROVISION"}, BootstrapStatus::Completed}),
    [](const auto& info) { return std::string(info.param.name); });

// The script's time-out holds for the bootstrap's POST as for any request.
TEST_F(BootstrapExchangeTest, TheTimeOutEndsAnExchangeWithASilentServer) {
  Heard heard;
  CCorrakBootstrap& bootstrap = Bootstrap(heard);
  // 300 ms of silence is well inside the 3 s the /silent handler waits, so the exchange must end
  // in Error without any completion.
  bootstrap.SetTimeout(300);
  Start(bootstrap, "/silent");
  ASSERT_TRUE(PumpUntil([&] { return bootstrap.GetStatus() == BootstrapStatus::Error || !heard.completions.empty(); }));
  EXPECT_EQ(bootstrap.GetStatus(), BootstrapStatus::Error);
  EXPECT_TRUE(heard.completions.empty());
  EXPECT_EQ(heard.statuses.back(), BootstrapStatus::Error);
}

// A provisioning server that reads the body each request announces, as the
// operator's does: the form's POST is redirected to its welcome page.
class BootstrapAnnouncedBodyTest : public BootstrapExchangeTest {
 protected:
  // Addresses point at the announced-body server's own port, not at port_.
  std::string Address(const std::string& path) const { return HttpClientTest::Url(server_.port(), path); }

  // POST /form is answered with a 302 to /welcome and an empty body; any other target gets the 200
  // welcome.
  AnnouncedBodyServer server_{[this](const AnnouncedBodyServer::Request& request) {
    if (request.target == "/form") return HttpResponse("302 Found", "Location: " + Address("/welcome") + "\r\n", "");
    return HttpResponse("200 OK", "Content-Type: text/plain\r\n", "welcome");
  }};
};

TEST_F(BootstrapAnnouncedBodyTest, ARedirectedFormGoesOnAsAGetWithoutItsBodysHeadersAndCompletes) {
  Heard heard;
  CCorrakBootstrap& bootstrap = Bootstrap(heard);
  bootstrap.Start(Velora::string::__UTF8ToBString(Address("/form").c_str()));
  ASSERT_TRUE(PumpUntil([&] { return bootstrap.GetStatus() == BootstrapStatus::Completed; }))
      << "status " << bootstrap.GetStatus();
  // Announced once, with the new address.
  EXPECT_EQ(heard.completions, std::vector<std::string>{Address("/welcome")});
  EXPECT_EQ(std::ranges::count(heard.statuses, BootstrapStatus::Error), 0);
  const std::vector<AnnouncedBodyServer::Request> answered = server_.Answered();
  // There must be exactly two requests: the form's POST with its form headers, then a GET that
  // carries neither. A Content-Length left on the GET would make this server wait for body bytes
  // that never come.
  ASSERT_EQ(answered.size(), 2u);
  EXPECT_EQ(answered[0].method + " " + answered[0].target, "POST /form");
  EXPECT_EQ(answered[0].Header("content-type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(answered[0].Header("content-length"), std::to_string(answered[0].body.size()));
  EXPECT_EQ(answered[1].method + " " + answered[1].target, "GET /welcome");
  EXPECT_EQ(answered[1].Header("content-type"), "(none)");
  EXPECT_EQ(answered[1].Header("content-length"), "(none)");
  // The same server's next exchange is not held up.
  Heard next;
  CCorrakBootstrap& second = Bootstrap(next);
  second.Start(Velora::string::__UTF8ToBString(Address("/welcome").c_str()));
  ASSERT_TRUE(WaitCompleted(next));
  // A plain exchange that completes is announced as Closed, not as an address.
  EXPECT_EQ(next.completions, std::vector<std::string>{"Closed"});
  EXPECT_EQ(second.GetStatus(), BootstrapStatus::Completed);
}

TEST_F(BootstrapExchangeTest, AStopBeforeAnyStartChangesNothing) {
  Heard heard;
  CCorrakBootstrap& bootstrap = Bootstrap(heard);
  // Stop with nothing started fires no event and leaves the status Idle.
  bootstrap.Stop();
  EXPECT_EQ(bootstrap.GetStatus(), BootstrapStatus::Idle);
  EXPECT_TRUE(heard.statuses.empty());
  EXPECT_TRUE(heard.completions.empty());
}

TEST_F(BootstrapExchangeTest, AStoppedExchangeReportsNothingMore) {
  Heard stopped, sentinel;
  CCorrakBootstrap& bootstrap = Bootstrap(stopped);
  Start(bootstrap, "/held");
  // Once SendingRequest is heard, the POST is under way and /held is holding back its answer.
  ASSERT_TRUE(PumpUntil([&] { return std::ranges::count(stopped.statuses, BootstrapStatus::SendingRequest) > 0; }));
  const size_t heardBefore = stopped.statuses.size();
  // Stop returns the status to Idle at once. The gate opens only afterwards, so the server's late
  // answer arrives for an exchange that is already stopped.
  bootstrap.Stop();
  EXPECT_EQ(bootstrap.GetStatus(), BootstrapStatus::Idle);
  gate_.Open();
  // The same server's next exchange ends after anything the stopped one
  // could still have heard.
  CCorrakBootstrap& next = Bootstrap(sentinel);
  Start(next, "/provision");
  ASSERT_TRUE(WaitCompleted(sentinel));
  // Nothing has been added to the stopped exchange's statuses or completions, and its status is
  // still Idle.
  EXPECT_EQ(stopped.statuses.size(), heardBefore);
  EXPECT_TRUE(stopped.completions.empty());
  EXPECT_EQ(bootstrap.GetStatus(), BootstrapStatus::Idle);
}

}  // namespace
}  // namespace velora::testing
