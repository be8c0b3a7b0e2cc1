#include "services/internet/search/list_get.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/dispatch/dispatcher.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/velora_assert.h"
#include "platform/net/device_connection_manager.h"
#include "platform/shell/web_browser.h"
#include "services/internet/search/search_address.h"
#include "services/internet/search/search_history.h"
#include "services/internet/search/web_get.h"

namespace Velora::Services::google_suggestion {
namespace {

constexpr char16_t kHistoryPath[] = u"\\windows\\search_history";
constexpr uint32_t kRequestMask = 0x3ff;

uint64_t SteadySeconds() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

int32_t NewOwnerId() {
  Dispatcher* dispatcher = Dispatcher::TryInstance();
  return dispatcher != nullptr ? dispatcher->NewOwnerId() : 0;
}

}  // namespace

struct ListGet::Shared {
  std::atomic<uint32_t> request{0};
  std::shared_ptr<HistoryGet> history;
  std::shared_ptr<WebGet> web;
};

ListGet::ListGet() : ListGet(Options{}) {}

ListGet::ListGet(Options options)
    : m_key(std::make_shared<RegistryKey>(HKEY_LOCAL_MACHINE, kSettingsKey)),
      ownerId_(NewOwnerId()),
      settings_(ReadSearchSettings(*m_key)),
      shared_(std::make_shared<Shared>()),
      connections_(options.connections ? options.connections : std::make_shared<net::DeviceConnectionManager>()) {
  shared_->history = std::make_shared<HistoryGet>(settings_.maxFileLen, kHistoryPath);
  shared_->web = std::make_shared<WebGet>(
      settings_.suggestBase, settings_.suggest, options.monotonicSeconds ? options.monotonicSeconds : &SteadySeconds);
}

ListGet::~ListGet() {
  shared_->web->Abandon();
  if (Dispatcher* dispatcher = Dispatcher::TryInstance(); dispatcher != nullptr && ownerId_ != 0) {
    dispatcher->Cancel(ownerId_);
  }
}

void ListGet::Query(const Velora::string& text) {
  OutputDebugStringW(u"ListGet::Query \r\n");
  queryText_ = text;
  const uint32_t request = (shared_->request.load() + 1) & kRequestMask;
  shared_->request.store(request);
  historyCount_ = 0;
  suggestionCount_ = 0;
  list_ = new StringList();

  const bool history = EnableHistory.GetValue() != 0;
  const bool suggest = EnableSuggest.GetValue() != 0;
  const bool empty = text.length() == 0;
  if (!empty && !history && !suggest) {
    OutputDebugStringW(u"ListGet::Query, Error flag! \r\n");
    return;
  }
  const bool download = !empty && suggest;
  boost::intrusive_ptr<IConnection> connection;
  if (download && !shared_->web->Connected()) {
    // Its reports come to this thread once this call has returned, so the
    // worker hears every one of them.
    connection = connections_.Connect();
    shared_->web->ExpectConnection(connection.get());
    connection->ConnectStatusChanged(
        [web = std::weak_ptr<WebGet>(shared_->web), source = connection.get()](ConnectionStatus::Value status) {
          if (const std::shared_ptr<WebGet> alive = web.lock()) alive->ConnectionReport(source, status);
        });
  }

  // The worker holds what it works with, never the object: its completion
  // reaches the object only through the liveness token, on the UI thread.
  std::weak_ptr<int> token = liveness_;
  auto post = [token, self = this, owner = ownerId_, request](Part part, std::vector<Velora::string> words) {
    Dispatcher::Post(owner, [token, self, request, part, words = std::move(words)] {
      if (!token.expired()) self->Complete(request, part, words);
    });
  };
  const uint32_t recentLimit = settings_.maxRecentLen;
  std::thread([shared = shared_, post, text, empty, history, download, connection, recentLimit, request]() mutable {
    auto current = [&shared, request] { return shared->request.load() == request; };
    std::vector<Velora::string> words;
    if (empty) {
      words = shared->history->RecentWords(recentLimit);
    } else if (history) {
      words = shared->history->MatchingWords(text);
    }
    const bool historyPart = empty || history;
    std::optional<SuggestionReply> reply;
    if (download) {
      if (historyPart && current()) post(Part::History, std::move(words));
      reply = shared->web->Download(text, std::move(connection), current);
    }
    // Let go before the last post, so that the history is saved by the
    // object's owner rather than by a worker finishing after it.
    const bool stillCurrent = current();
    shared.reset();
    if (!stillCurrent) return;
    if (!download) post(Part::History, std::move(words));
    if (reply) post(Part::Suggestions, std::move(reply->texts));
  }).detach();
}

void ListGet::Complete(uint32_t request, Part part, const std::vector<Velora::string>& words) {
  VELORA_ASSERT(OnUiThread());
  if (request != shared_->request.load()) return;
  for (const Velora::string& word : words) list_->AddItem(word);
  if (part == Part::History) {
    historyCount_ = static_cast<int32_t>(list_->GetCount());
  } else {
    suggestionCount_ = static_cast<int32_t>(words.size());
  }
  OnComplete();
}

void ListGet::ClearFile() { shared_->history->Clear(); }

bool ListGet::HasHistory() {
  OutputDebugStringW(u"ListGet::HasHistory \r\n");
  return EnableHistory.GetValue() != 0 && !shared_->history->Empty();
}

void ListGet::GoToGoogle() { shell::BrowseTo(settings_.goToGoogle.view()); }

void ListGet::MoreFromGoogle() { shell::BrowseTo(settings_.moreFromGoogle.view()); }

void ListGet::GoogleSearch(const Velora::string& text, int32_t index) {
  const Velora::string trimmed = TrimmedSearchText(text);
  if (EnableHistory.GetValue() != 0) shared_->history->AddWord(trimmed);
  SearchContext context;
  context.suggestOn = EnableSuggest.GetValue() != 0;
  context.serverFailures = shared_->web->Failures();
  context.index = index;
  if (list_) {
    for (uint32_t i = 0; i < list_->GetCount(); ++i) context.list.push_back(*list_->GetItem(i));
  }
  context.historyCount = historyCount_;
  context.suggestionCount = suggestionCount_;
  context.queryText = queryText_;
  const std::u16string address = SearchAddress(settings_.googleSearch, trimmed, context);
  NKDbgPrintfW(u"ListGet::GoogleSearch, url: %s \r\n", address);
  shell::BrowseTo(address);
}

}  // namespace Velora::Services::google_suggestion
