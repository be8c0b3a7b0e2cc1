/*
 * Runs the search box. Query starts a new request number, resets the list, and forks one detached
 * worker for history, suggestions or both. Workers report through Requests, which posts their
 * results to the UI thread, where Complete drops any whose request is no longer current. The
 * object reaches workers only through shared pointers and a liveness token, so destroying it
 * abandons the download, cancels queued completions and leaves running workers nothing of it to
 * touch. GoogleSearch records the word and builds the result address from what the list showed.
 */
#include "services/internet/search/list_get.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "foundation/dispatch/dispatcher.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/velora_assert.h"
#include "platform/net/device_connection_manager.h"
#include "services/common/shell_navigation.h"
#include "services/internet/search/search_address.h"
#include "services/internet/search/search_history.h"
#include "services/internet/search/web_get.h"

namespace Velora::Services::google_suggestion {
namespace {

constexpr char16_t kHistoryPath[] = u"\\windows\\search_history";
// Request numbers wrap within ten bits: 1023 is followed by 0.
constexpr uint32_t kRequestMask = 0x3ff;

uint64_t SteadySeconds() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

std::unique_ptr<net::SyncHttpSession> OpenSession(const std::string& origin) {
  return net::SyncHttpSession::Open(origin, net::SyncHttpTimeouts{});
}

int32_t NewOwnerId() {
  Dispatcher* dispatcher = Dispatcher::TryInstance();
  return dispatcher != nullptr ? dispatcher->NewOwnerId() : 0;
}

}  // namespace

// The parts and the connection requests of workers reach the object only on
// the UI thread, and only while its liveness token says it lives.
class ListGet::Requests final : public ISearchOwner {
 public:
  explicit Requests(ListGet& list)
      : list_(&list), token_(list.liveness_), ownerId_(list.ownerId_), maxRecentLen_(list.settings_.maxRecentLen) {}

  // UI thread: the next request, for the text; workers of earlier ones are
  // stale from now on.
  uint32_t Begin(const Velora::string& text) {
    std::lock_guard lock(mutex_);
    // For example, current 5 gives request 6; the handed count restarts so totals cover only this
    // request.
    const uint32_t n = (current_.load() + 1) & kRequestMask;
    text_ = text;
    handedRequest_ = n;
    handed_ = 0;
    current_.store(n);
    return n;
  }

  uint32_t CurrentRequest() const override { return current_.load(); }
  Velora::string QueryText() const override {
    std::lock_guard lock(mutex_);
    return text_;
  }
  uint32_t MaxRecentLen() const override { return maxRecentLen_; }
  size_t Complete(uint32_t n, ListPart part, std::vector<Velora::string> words) override {
    size_t total = words.size();
    {
      std::lock_guard lock(mutex_);
      // Only the current request's words accumulate: a worker handing 3 history words, then 5
      // suggestions, gets totals 3 and 8. A stale request gets just its own batch size.
      if (n == handedRequest_) total = handed_ += words.size();
    }
    OnList([n, part, words = std::move(words)](ListGet& list) { list.Complete(n, part, words); });
    return total;
  }
  void Reconnect() override {
    OnList([](ListGet& list) { list.ConnectWeb(); });
  }

 private:
  // Runs the action on the object, on the UI thread, unless it is gone by
  // then.
  template <class Action>
  void OnList(Action action) const {
    // The token is checked on the UI thread when the action runs, not when it is posted, since the
    // object may die in between; list_ is dereferenced only after that check.
    Dispatcher::Post(ownerId_, [list = list_, token = token_, action = std::move(action)] {
      if (!token.expired()) action(*list);
    });
  }

  ListGet* const list_;  // followed only while the token lives
  const std::weak_ptr<int> token_;
  const int32_t ownerId_;
  const uint32_t maxRecentLen_;
  std::atomic<uint32_t> current_{0};
  // The query text and what the current request has handed over.
  mutable std::mutex mutex_;
  Velora::string text_;
  uint32_t handedRequest_ = 0;
  size_t handed_ = 0;
};

ListGet::ListGet() : ListGet(Options{}) {}

ListGet::ListGet(Options options)
    : m_key(std::make_shared<RegistryKey>(HKEY_LOCAL_MACHINE, kSettingsKey)),
      ownerId_(NewOwnerId()),
      settings_(ReadSearchSettings(*m_key)),
      connections_(options.connections ? options.connections : std::make_shared<net::DeviceConnectionManager>()) {
  // Made in the body, after all members, since Requests copies liveness_, ownerId_ and settings_;
  // history and download then share it as their owner.
  requests_ = std::make_shared<Requests>(*this);
  history_ = std::make_shared<HistoryGet>(settings_.maxFileLen, kHistoryPath, requests_);
  web_ = std::make_shared<WebGet>(requests_,
                                  settings_.suggestBase,
                                  settings_.suggest,
                                  options.monotonicSeconds ? options.monotonicSeconds : &SteadySeconds,
                                  options.openSession ? options.openSession : &OpenSession);
}

ListGet::~ListGet() {
  // Abandon is called before this owner's queued posts are cancelled; completions already running
  // are still guarded by the liveness token, which dies with the object.
  web_->Abandon();
  if (Dispatcher* dispatcher = Dispatcher::TryInstance(); dispatcher != nullptr && ownerId_ != 0) {
    dispatcher->Cancel(ownerId_);
  }
}

// Nothing joins the thread, so a worker may outlive the object and relies only on the shared
// pointers it captured.
void ListGet::Fork(std::function<void()> worker) { std::thread(std::move(worker)).detach(); }

void ListGet::Query(const Velora::string& text) {
  OutputDebugStringW(u"ListGet::Query \r\n");
  const uint32_t n = requests_->Begin(text);
  historyCount_ = 0;
  suggestionCount_ = 0;
  // A fresh list per query, so a list already handed to a script keeps its old words.
  list_ = new StringList();

  const bool history = EnableHistory.GetValue() != 0;
  const bool suggest = EnableSuggest.GetValue() != 0;
  // Empty text shows the recent history words whatever both switches say.
  if (text.length() == 0) {
    Fork([history = history_, n] { history->GetRecentList(n); });
    return;
  }
  if (!history && !suggest) {
    OutputDebugStringW(u"ListGet::Query, Error flag! \r\n");
    return;
  }
  if (suggest && !web_->Connected()) ConnectWeb();
  if (!suggest) {
    Fork([history = history_, n] { history->FilterList(n); });
  } else if (!history) {
    Fork([web = web_, n] { web->Download(n); });
  } else {
    const DWORD start = GetTickCount();
    // Both in one worker: history filtering completes first, then the download, on the same
    // thread.
    Fork([history = history_, web = web_, n] { history->FilterList2(n, *web); });
    NKDbgPrintfW(u"ListGet::Query, Fork Thread: %d! \r\n", static_cast<int32_t>(GetTickCount() - start));
  }
}

void ListGet::ConnectWeb() {
  VELORA_ASSERT(OnUiThread());
  // Its reports come to this thread once this call has returned, so the
  // worker hears every one of them.
  const boost::intrusive_ptr<IConnection> connection = connections_.Connect();
  web_->ExpectConnection(connection);
  connection->ConnectStatusChanged(
      [web = std::weak_ptr<WebGet>(web_), source = connection.get()](ConnectionStatus::Value status) {
        if (const std::shared_ptr<WebGet> alive = web.lock()) alive->ConnectionReport(source, status);
      });
}

void ListGet::Complete(uint32_t request, ListPart part, const std::vector<Velora::string>& words) {
  VELORA_ASSERT(OnUiThread());
  // Results of a superseded request are dropped here even after they were posted.
  if (request != requests_->CurrentRequest()) return;
  for (const Velora::string& word : words) list_->AddItem(word);
  if (part == ListPart::History) {
    // History counts the whole list at that point, suggestions only their own batch: 4 history
    // words, then 6 suggestions, give counts 4 and 6.
    historyCount_ = static_cast<int32_t>(list_->GetCount());
  } else {
    suggestionCount_ = static_cast<int32_t>(words.size());
  }
  OnComplete();
}

void ListGet::ClearFile() { history_->Clear(); }

bool ListGet::HasHistory() {
  OutputDebugStringW(u"ListGet::HasHistory \r\n");
  return EnableHistory.GetValue() != 0 && !history_->Empty();
}

void ListGet::GoToGoogle() { NavigateToLocation(ShellLocation_Opera, settings_.goToGoogle); }

void ListGet::MoreFromGoogle() { NavigateToLocation(ShellLocation_Opera, settings_.moreFromGoogle); }

void ListGet::GoogleSearch(const Velora::string& text, int32_t index) {
  const Velora::string trimmed = TrimmedSearchText(text);
  if (EnableHistory.GetValue() != 0) history_->AddWord(trimmed);
  SearchContext context;
  context.suggestOn = EnableSuggest.GetValue() != 0;
  context.serverFailures = web_->Failures();
  context.index = index;
  if (list_) {
    for (uint32_t i = 0; i < list_->GetCount(); ++i) context.list.push_back(*list_->GetItem(i));
  }
  context.historyCount = historyCount_;
  context.suggestionCount = suggestionCount_;
  context.queryText = requests_->QueryText();
  const std::u16string address = SearchAddress(settings_.googleSearch, trimmed, context);
  NKDbgPrintfW(u"ListGet::GoogleSearch, url: %s \r\n", address);
  NavigateToLocation(ShellLocation_Opera, Velora::string(address.data(), static_cast<int32_t>(address.size())));
}

}  // namespace Velora::Services::google_suggestion
