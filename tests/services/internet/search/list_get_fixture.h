// A suggestion list object against a loopback suggestion server, with the
// test's thread as the UI thread, a scripted connection manager, a clock
// the test sets, the settings written for the server and the shell
// service's navigation, through which its pages open.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/files/paths.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"
#include "services/internet/search/list_get.h"
#include "tests/support/application/shell_navigation_scope.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/ui_dispatcher_fixture.h"
#include "tests/support/message_pump.h"
#include "tests/support/net/fake_connection_manager.h"
#include "tests/support/net/loopback_http_server.h"

namespace velora::testing {

using Velora::Services::google_suggestion::kSettingsKey;
using Velora::Services::google_suggestion::ListGet;

// The server's suggestion route: it answers `["Q",[["Q one"],["Q two"],["Q
// three"]]]` for the decoded q, or a body the test set for that q, with the
// status the test set; a q the test holds waits until it is let go.
class SuggestServer {
 public:
  SuggestServer() {
    server_.server().Get("/suggest", [this](const httplib::Request& request, httplib::Response& response) {
      Answer(request, response);
    });
    server_.Start();
  }
  ~SuggestServer() { Release(); }

  int port() const { return server_.port(); }

  void SetStatus(int status) {
    std::lock_guard lock(mutex_);
    status_ = status;
  }
  void SetBody(const std::string& q, const std::string& body) {
    std::lock_guard lock(mutex_);
    bodies_[q] = body;
  }
  void Hold(const std::string& q) {
    std::lock_guard lock(mutex_);
    held_ = q;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    held_.reset();
    changed_.notify_all();
  }
  // The requests so far: their targets as sent, and their decoded q.
  std::vector<std::string> Targets() {
    std::lock_guard lock(mutex_);
    return targets_;
  }
  std::vector<std::string> Queries() {
    std::lock_guard lock(mutex_);
    return queries_;
  }
  std::vector<size_t> ParameterCounts() {
    std::lock_guard lock(mutex_);
    return parameterCounts_;
  }

 private:
  void Answer(const httplib::Request& request, httplib::Response& response) {
    const std::string q = request.get_param_value("q");
    std::unique_lock lock(mutex_);
    targets_.push_back(request.target);
    queries_.push_back(q);
    parameterCounts_.push_back(request.params.size());
    changed_.wait(lock, [&] { return held_ != q; });
    response.status = status_;
    const auto body = bodies_.find(q);
    response.set_content(body != bodies_.end()
                             ? body->second
                             : "[\"" + q + "\",[[\"" + q + " one\"],[\"" + q + " two\"],[\"" + q + " three\"]]]",
                         "application/json");
  }

  // Everything below; the server's threads answer while the test scripts.
  std::mutex mutex_;
  std::condition_variable changed_;
  int status_ = 200;
  std::map<std::string, std::string> bodies_;
  std::optional<std::string> held_;
  std::vector<std::string> targets_;
  std::vector<std::string> queries_;
  std::vector<size_t> parameterCounts_;
  LoopbackHttpServer server_;
};

class ListGetTest : public DeviceTest {
 protected:
  void SetUp() override {
    loop_.emplace(dispatcher_);
    std::filesystem::create_directories(*ce::MapPath(u"\\Windows"));
    SetText(u"SuggestBase", u"http://127.0.0.1:" + ce::Utf8ToUtf16(std::to_string(server_.port())));
    SetText(u"Suggest", u"/suggest?client=velora&q=");
    SetText(u"GoogleSearch", u"https://s.invalid/m/search?v=1.0");
  }
  void TearDown() override {
    list_.reset();
    server_.Release();
    loop_.reset();
  }

  static void SetText(const char16_t* name, const std::u16string& value) {
    ASSERT_TRUE(SUCCEEDED(RegistrySetString(HKEY_LOCAL_MACHINE, kSettingsKey, name, value.c_str())));
  }
  static void SetSwitches(DWORD history, DWORD suggest) {
    ASSERT_TRUE(SUCCEEDED(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSettingsKey, u"HistoryEnable", history)));
    ASSERT_TRUE(SUCCEEDED(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSettingsKey, u"SuggestEnable", suggest)));
  }

  ListGet& List() {
    if (!list_) {
      list_ = std::make_unique<ListGet>(ListGet::Options{[this] { return now_.load(); }, connections_});
      list_->OnComplete.Connect(this, &ListGetTest::Completed);
    }
    return *list_;
  }
  void Completed() { ++completions_; }

  bool PumpUntilCompletions(int count) {
    return PumpUntil([&] { return completions_ >= count; });
  }
  bool PumpUntilRequests(size_t count) {
    return PumpUntil([&] { return server_.Targets().size() >= count; });
  }

  std::vector<std::string> Listed() {
    std::vector<std::string> words;
    const auto list = List().GetCollection();
    if (!list) return words;
    for (uint32_t i = 0; i < list->GetCount(); ++i) words.push_back(ce::Utf16ToUtf8(list->GetItem(i)->view()));
    return words;
  }

  // The journal's last line that started the web browser.
  static std::string LastBrowse() {
    std::string last;
    for (const std::string& line : ce::ReadJournalLines().value_or(std::vector<std::string>{})) {
      if (line.starts_with("launch OperaL.exe")) last = line;
    }
    return last;
  }

  ShellNavigationScope navigation_;
  Dispatcher dispatcher_;
  std::optional<UiDispatcherLoop> loop_;
  SuggestServer server_;
  std::shared_ptr<FakeConnectionManager> connections_ = std::make_shared<FakeConnectionManager>();
  std::atomic<uint64_t> now_{100000};
  std::unique_ptr<ListGet> list_;
  int completions_ = 0;
};

}  // namespace velora::testing
