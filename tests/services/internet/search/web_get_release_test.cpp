// The suggestion download lets go of data connections only outside its own
// lock. A connection's end waits for its manager's lock, which the UI thread
// holds while a status report reaches the download and waits for the
// download's lock: a connection ended under that lock could deadlock the two.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

#include "services/internet/search/web_get.h"
#include "tests/support/test_deadline.h"

namespace {

namespace ConnectionStatus = Velora::Services::ConnectionStatus;
using Velora::Services::IConnection;
using Velora::Services::google_suggestion::ISearchOwner;
using Velora::Services::google_suggestion::ListPart;
using Velora::Services::google_suggestion::WebGet;
using velora::testing::TestDeadline;

// How each connection ended: whether another thread could take the
// download's lock while it did.
struct Endings {
  std::atomic<int> lockFree{0};
  std::atomic<int> lockHeld{0};
};

// A connection whose end asks the download for its failures on a thread of
// its own, which needs the download's lock. Ended by the download's own end,
// it asks nothing.
class EndProbe : public IConnection {
 public:
  EndProbe(std::weak_ptr<WebGet> web, std::shared_ptr<Endings> endings)
      : web_(std::move(web)), endings_(std::move(endings)) {}
  ~EndProbe() override {
    std::shared_ptr<WebGet> web = web_.lock();
    if (!web) return;
    auto answered = std::make_shared<std::promise<void>>();
    std::future<void> answer = answered->get_future();
    // Detached: while the lock is held it cannot answer before this returns.
    std::thread([web = std::move(web), answered]() mutable {
      web->Failures();
      web.reset();
      answered->set_value();
    }).detach();
    if (answer.wait_for(TestDeadline()) == std::future_status::ready) {
      ++endings_->lockFree;
    } else {
      ++endings_->lockHeld;
    }
  }

  boost::signals2::connection ConnectStatusChanged(boost::function<void(ConnectionStatus::Value)>) override {
    return {};
  }
  bool IsValid() override { return true; }
  zentrix::optional<Velora::string> GetProxy() override { return {}; }
  ConnectionStatus::Value Wait() override { return ConnectionStatus::Connected; }

 private:
  const std::weak_ptr<WebGet> web_;
  const std::shared_ptr<Endings> endings_;
};

// Request 1 stays current; a reconnection is what the case makes of it.
class ProbeOwner : public ISearchOwner {
 public:
  uint32_t CurrentRequest() const override { return 1; }
  Velora::string QueryText() const override { return Velora::string(u"ra"); }
  uint32_t MaxRecentLen() const override { return 10; }
  size_t Complete(uint32_t, ListPart, std::vector<Velora::string>) override { return 0; }
  void Reconnect() override {
    if (reconnect) reconnect();
  }

  std::function<void()> reconnect;
};

struct ReleaseCase {
  const char* name;
  std::function<void(class WebGetReleaseTest&)> run;
  int ended;  // connections ended while the case ran
};

void PrintTo(const ReleaseCase& c, std::ostream* out) { *out << c.name; }

class WebGetReleaseTest : public ::testing::TestWithParam<ReleaseCase> {
 public:
  // Hands the download a new connection as the UI thread does, with one
  // report.
  void Hand(ConnectionStatus::Value status) {
    const boost::intrusive_ptr<IConnection> connection = new EndProbe(web, endings);
    web->ExpectConnection(connection);
    web->ConnectionReport(connection.get(), status);
  }

  std::shared_ptr<ProbeOwner> owner = std::make_shared<ProbeOwner>();
  // Every session fails to open, so that the download asks for a new
  // connection each time.
  std::shared_ptr<WebGet> web = std::make_shared<WebGet>(
      owner, Velora::string(u"http://127.0.0.1:9"), Velora::string(u"/complete/search?q="), [] { return uint64_t{0}; },
      [](const std::string&) { return nullptr; });
  std::shared_ptr<Endings> endings = std::make_shared<Endings>();
};

TEST_P(WebGetReleaseTest, EndsEveryConnectionItLetsGoOutsideItsLock) {
  GetParam().run(*this);
  EXPECT_EQ(endings->lockHeld.load(), 0);
  EXPECT_EQ(endings->lockFree.load(), GetParam().ended);
}

INSTANTIATE_TEST_SUITE_P(Releases, WebGetReleaseTest,
                         ::testing::Values(
                             // The worker finds its connection failed and forgets it.
                             ReleaseCase{"FailedConnectionForgotten",
                                         [](WebGetReleaseTest& test) {
                                           test.Hand(ConnectionStatus::Failed);
                                           test.web->Download(1);
                                         },
                                         1},
                             // Each session that cannot be opened brings a new connection, which
                             // replaces the one the worker held; the last is kept.
                             ReleaseCase{"ConnectionReplacedOnReconnect",
                                         [](WebGetReleaseTest& test) {
                                           test.owner->reconnect = [&test] { test.Hand(ConnectionStatus::Connected); };
                                           test.Hand(ConnectionStatus::Connected);
                                           test.web->Download(1);
                                         },
                                         WebGet::kOpenRetries},
                             // A reconnection that fails is forgotten; the worker's first
                             // connection, which it still holds, is kept.
                             ReleaseCase{"FailedReconnectionForgotten",
                                         [](WebGetReleaseTest& test) {
                                           test.owner->reconnect = [&test] { test.Hand(ConnectionStatus::Failed); };
                                           test.Hand(ConnectionStatus::Connected);
                                           test.web->Download(1);
                                         },
                                         WebGet::kOpenRetries},
                             // The UI thread asks for a connection while one is still expected.
                             ReleaseCase{"ExpectedConnectionReplaced",
                                         [](WebGetReleaseTest& test) {
                                           test.Hand(ConnectionStatus::Connecting);
                                           test.Hand(ConnectionStatus::Connecting);
                                         },
                                         1}),
                         [](const ::testing::TestParamInfo<ReleaseCase>& info) { return info.param.name; });

}  // namespace
