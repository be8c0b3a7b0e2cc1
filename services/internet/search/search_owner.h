// The suggestion list object as its workers see it: which request is the
// current one, the text typed for it, how many recent words an empty query
// lists, and where a worker hands the words it found for its request. A
// worker tests its request number against the current one before each word
// it takes, so that stale work never reaches a list. Every operation may be
// called on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/strings/bstring.h"

namespace Velora::Services::google_suggestion {

// The two parts of a result list: the history words at its head, the web
// suggestions at its tail.
enum class ListPart { History, Suggestions };

class ISearchOwner {
 public:
  virtual ~ISearchOwner() = default;

  virtual uint32_t CurrentRequest() const = 0;
  virtual Velora::string QueryText() const = 0;
  virtual uint32_t MaxRecentLen() const = 0;
  // Hands request n's part to the UI thread, where it joins the list (while
  // n is still current) and the list's OnComplete fires. Answers how many
  // entries the parts request n has handed over so far add up to.
  virtual size_t Complete(uint32_t n, ListPart part, std::vector<Velora::string> words) = 0;
  // Asks, on the UI thread, for a new data connection for the download
  // worker, which hears of it through WebGet::ExpectConnection.
  virtual void Reconnect() = 0;
};

}  // namespace Velora::Services::google_suggestion
