// The object behind the home screen's search box. Each query replaces the
// result list and starts one worker on a thread of its own: the history's
// recent or matching words, the download of suggestions, or both in turn.
// What a worker found is added on the UI thread, in the completion it
// posts, and only while its query is still the current one, then
// OnComplete fires. Searches, the home page and the "more" page open in the
// browser through the shell's navigation to its browser location, as a
// script's Shell_NavigateTo(28, address) does. Scripts make and own it; everything but the workers runs on the
// UI thread.
#pragma once

#include <boost/intrusive_ptr.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/events/event.h"
#include "foundation/io/registry_key.h"
#include "foundation/lists/simple_collection.h"
#include "foundation/strings/bstring.h"
#include "platform/net/connection_manager.h"
#include "platform/net/sync_http_session.h"
#include "services/internet/search/search_owner.h"
#include "services/internet/search/search_settings.h"
#include "services/machine_status/registryvalue.h"
#include "services/net/connection_manager.h"

namespace Velora::Services::google_suggestion {

class HistoryGet;
class WebGet;

class ListGet {
 public:
  using Switch = Velora::Services::RegistryValue<unsigned int>;
  using StringList = Velora::SimpleCollection<Velora::string>;

  struct Options {
    // Seconds of a monotonic clock, for the download back-off.
    std::function<uint64_t()> monotonicSeconds;
    // The platform's connection manager; the device's when null.
    std::shared_ptr<net::ConnectionManagerApi> connections;
    // How the download worker opens its session on the suggestion server;
    // a session of the platform's own when null.
    std::function<std::unique_ptr<net::SyncHttpSession>(const std::string& origin)> openSession = {};
  };

  ListGet();
  explicit ListGet(Options options);
  // Pending completions are dropped; running workers finish on their own
  // and reach nothing of this object.
  ~ListGet();
  ListGet(const ListGet&) = delete;
  ListGet& operator=(const ListGet&) = delete;

  int32_t GetHistoryCount() const { return historyCount_; }
  int32_t GetSuggestionCount() const { return suggestionCount_; }
  void Query(const Velora::string& text);
  // None before the first query.
  boost::intrusive_ptr<StringList> GetCollection() const { return list_; }
  void ClearFile();
  void GoToGoogle();
  void MoreFromGoogle();
  bool HasHistory();
  // Records the text and opens its result page; `index` is the chosen
  // entry's position in the list, -1 for typed text.
  void GoogleSearch(const Velora::string& text, int32_t index);

  zentrix::event<void()> OnComplete;

 private:
  // The object as its workers see it (search_owner.h).
  class Requests;

  void Complete(uint32_t request, ListPart part, const std::vector<Velora::string>& words);
  // Asks for a data connection for the download worker, which hears its
  // reports.
  void ConnectWeb();
  // Runs the worker on a thread of its own, not waited for.
  static void Fork(std::function<void()> worker);

  std::shared_ptr<RegistryKey> m_key;
  const int32_t ownerId_;
  const SearchSettings settings_;
  // Completions hold it weakly: an expired token means the object is gone.
  std::shared_ptr<int> liveness_ = std::make_shared<int>(0);
  // Workers hold these while they run, never the object.
  std::shared_ptr<Requests> requests_;
  std::shared_ptr<HistoryGet> history_;
  std::shared_ptr<WebGet> web_;
  ConnectionManager connections_;
  boost::intrusive_ptr<StringList> list_;
  int32_t historyCount_ = 0;
  int32_t suggestionCount_ = 0;

 public:
  Switch EnableHistory{m_key, u"HistoryEnable"};
  Switch EnableSuggest{m_key, u"SuggestEnable"};
};

}  // namespace Velora::Services::google_suggestion
