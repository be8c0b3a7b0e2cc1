// The Last-Modified date of every URL the client fetched, newest first, to
// send back as If-Modified-Since: one entry per URL text, at most 10001.
#pragma once

#include <cstddef>
#include <list>
#include <utility>

#include "foundation/strings/bstring.h"

namespace Velora::Services::HTTP {

class RememberedDates {
 public:
  static constexpr size_t kKeptBeforeAdding = 10000;

  // Replaces the URL's entry; drops the oldest one first when more than
  // kKeptBeforeAdding others are kept.
  void Remember(const Velora::string& url, const Velora::string& lastModified);
  // Compared exactly, query included; null when none.
  const Velora::string* Find(const Velora::string& url) const;
  size_t size() const { return entries_.size(); }
  void clear() { entries_.clear(); }

 private:
  std::list<std::pair<Velora::string, Velora::string>> entries_;
};

}  // namespace Velora::Services::HTTP
