// velora-device net as the phone's radio and as an owner of a connection,
// each command its own process on the test's device root.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/velora-device/device_command_fixture.h"

namespace velora::testing {
namespace {

class NetCommandTest : public DeviceCommandTest {
 protected:
  // For commands that must succeed: a failure stops this helper and is reported with its stderr.
  void Set(std::vector<std::string> words) {
    words.insert(words.begin(), "net");
    const ProcessResult result = Run(words);
    ASSERT_EQ(result.exitCode, 0) << result.err;
  }
  // For commands whose result the test checks itself.
  ProcessResult Net(std::vector<std::string> words) {
    words.insert(words.begin(), "net");
    return Run(words);
  }
};

TEST_F(NetCommandTest, ADownNetworkFailsTheConnection) {
  Set({"down"});
  const ProcessResult connect = Net({"connect", "--timeout", "60"});
  EXPECT_EQ(connect.exitCode, 1);
  EXPECT_EQ(connect.out, "Failed\n");
  // With the network down, every connection name in this order (internet, corporate, wap,
  // securewap) is tried and logged as failed.
  EXPECT_EQ(Net({"log"}).out, "internet\t13\tfailed\ncorporate\t13\tfailed\nwap\t13\tfailed\nsecurewap\t13\tfailed\n");
}

TEST_F(NetCommandTest, AnUpNetworkConnectsWithoutAProxy) {
  Set({"down"});
  Set({"up"});
  const ProcessResult connect = Net({"connect", "--timeout", "60"});
  EXPECT_EQ(connect.exitCode, 0) << connect.err;
  EXPECT_EQ(connect.out, "Connecting\nConnected\nproxy\tnone\n");
  // A single attempt on internet succeeds and is released when the command ends.
  EXPECT_EQ(Net({"log"}).out, "internet\t13\tok\ninternet\t13\treleased\n");
}

TEST_F(NetCommandTest, ALoopbackSocksProxyIsReleasedAndAskedAgainForAnHttpProxy) {
  Set({"proxy", "socks5", "127.0.0.1:1080"});
  Set({"fail", "internet"});
  const ProcessResult connect = Net({"connect", "--timeout", "60"});
  EXPECT_EQ(connect.exitCode, 0) << connect.err;
  EXPECT_EQ(connect.out, "Connecting\nConnected\nproxy\t127.0.0.1:1080\n");
  // Internet fails, so corporate is used. The first request on it is released and a second one is
  // made and released, while the printed proxy is the socks address that was set.
  EXPECT_EQ(Net({"log"}).out,
            "internet\t13\tfailed\n"
            "corporate\t13\tok\n"
            "corporate\t13\treleased\n"
            "corporate\t1\tok\n"
            "corporate\t1\treleased\n");
}

struct StatusCase {
  // Word lists passed to `Set` in order before `status` runs.
  std::vector<std::vector<std::string>> sets;
  std::string status;
};

// Makes gtest show a failing case by its expected status line.
void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.status; }

class NetStatusTest : public NetCommandTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(NetStatusTest, PrintsWhatWasSet) {
  for (const auto& words : GetParam().sets) Set(words);
  const ProcessResult status = Net({"status"});
  EXPECT_EQ(status.exitCode, 0);
  EXPECT_EQ(status.out, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Sets, NetStatusTest,
                         ::testing::Values(StatusCase{{}, "up\tnone\n"}, StatusCase{{{"suspend"}}, "suspended\tnone\n"},
                                           StatusCase{{{"down"}, {"proxy", "http", "proxy.example:8080"}},
                                                      "down\thttp proxy.example:8080\n"},
                                           StatusCase{{{"proxy", "socks4", "localhost"}, {"proxy", "none"}},
                                                      "up\tnone\n"}));

struct LinksCase {
  std::vector<std::vector<std::string>> sets;
  std::string links;
};

void PrintTo(const LinksCase& c, std::ostream* out) { *out << c.links; }

class NetLinksTest : public NetCommandTest, public ::testing::WithParamInterface<LinksCase> {};

TEST_P(NetLinksTest, PrintsTheLinksLastSet) {
  for (const auto& words : GetParam().sets) Set(words);
  const ProcessResult links = Net({"links"});
  EXPECT_EQ(links.exitCode, 0) << links.err;
  EXPECT_EQ(links.out, GetParam().links);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, NetLinksTest,
    ::testing::Values(LinksCase{{}, "cellular\tip\n"}, LinksCase{{{"links", "none"}}, ""},
                      LinksCase{{{"links", "cellular", "nic:noip", "bluetooth", "modem:noip", "desktop"}},
                                "cellular\tip\nnic\tnoip\nbluetooth\tip\nmodem\tnoip\ndesktop\tip\n"},
                      LinksCase{{{"links", "nic"}, {"links", "modem:noip"}}, "modem\tnoip\n"}));

class NetUsageTest : public NetCommandTest, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(NetUsageTest, WrongWordsAreUsageErrors) { EXPECT_EQ(Net(GetParam()).exitCode, 2); }

// Each is a usage error with exit 2. Among them, `nic:ip` is refused while `nic:noip` is accepted,
// `none` must stand alone, and a delay may be neither negative nor carry a unit.
INSTANTIATE_TEST_SUITE_P(
    Words, NetUsageTest,
    ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"sideways"},
                      std::vector<std::string>{"fail"}, std::vector<std::string>{"fail", "mars"},
                      std::vector<std::string>{"proxy", "ftp", "x"}, std::vector<std::string>{"proxy", "http"},
                      std::vector<std::string>{"delay", "-5"}, std::vector<std::string>{"delay", "5ms"},
                      std::vector<std::string>{"connect", "--count", "1"}, std::vector<std::string>{"status", "now"},
                      std::vector<std::string>{"links", "wifi"}, std::vector<std::string>{"links", "nic:ip"},
                      std::vector<std::string>{"links", "none", "nic"}));

}  // namespace
}  // namespace velora::testing
