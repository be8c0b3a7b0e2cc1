/*
 * Keeps a newest-first list of URL and Last-Modified pairs. Remember moves a URL to the front, and
 * Find scans the list for an exact match.
 */
#include "services/net/http/remembered_dates.h"

#include <algorithm>

namespace Velora::Services::HTTP {

void RememberedDates::Remember(const Velora::string& url, const Velora::string& lastModified) {
  const auto same =
      std::find_if(entries_.begin(), entries_.end(), [&](const auto& entry) { return entry.first == url; });
  if (same != entries_.end()) entries_.erase(same);
  // The size is checked after the URL's old entry is erased, so remembering a URL again never
  // evicts another one. At 10001 entries the oldest goes, and adding the new one makes 10001
  // again.
  if (entries_.size() > kKeptBeforeAdding) entries_.pop_back();
  entries_.emplace_front(url, lastModified);
}

const Velora::string* RememberedDates::Find(const Velora::string& url) const {
  for (const auto& [each, date] : entries_) {
    if (each == url) return &date;
  }
  return nullptr;
}

}  // namespace Velora::Services::HTTP
