// The texts the user searched for, with how often each was searched, kept in
// the file "\windows\search_history" (UTF-8, one "WORD<TAB>COUNT" line per
// entry, oldest first). Read when made, written back when the last holder
// (the list object or a worker still running) lets it go, if a search was
// recorded. The UI thread records searches while suggestion workers list
// words, so every list operation takes the object's lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/strings/bstring.h"
#include "platform/ce/annotated_mutex.h"
#include "services/internet/search/search_owner.h"

namespace Velora::Services::google_suggestion {

class WebGet;

struct HistoryEntry {
  uint32_t count = 0;
  Velora::string word;
};

class HistoryGet {
 public:
  // Lines longer than this many characters are skipped when reading.
  static constexpr size_t kMaxLineLength = 258;

  // Reads at most maxFileLen + 1 entries of the file at the device path.
  // The worker entry points serve `owner`; a history without one only
  // records.
  HistoryGet(uint32_t maxFileLen, std::u16string cePath, std::shared_ptr<ISearchOwner> owner = nullptr);
  // Writes the file when a search was recorded since it was read.
  ~HistoryGet();
  HistoryGet(const HistoryGet&) = delete;
  HistoryGet& operator=(const HistoryGet&) = delete;

  // Records a search of the word (trimmed, inner tabs and line breaks made
  // spaces): an equal word (case counts) moves to the end with its count
  // raised; the oldest entry goes when the history grows past maxFileLen.
  void AddWord(const Velora::string& word);
  bool Empty();
  // Empties the history and its file at once.
  void Clear();

  // Worker entry points, each run on a thread of its own for request n;
  // each hands the owner the history part of n's list, unless n stops being
  // current before a word is taken.
  // The owner's MaxRecentLen most used words, for an empty query.
  void GetRecentList(uint32_t n);
  // Every word that begins with the owner's trimmed query text, ignoring
  // case, most used first.
  void FilterList(uint32_t n);
  // FilterList, then `download`'s fetch of the suggestions for n.
  void FilterList2(uint32_t n, WebGet& download);

 private:
  // The ranked words that `wanted` takes, at most `limit`; none once n is
  // not current when a word is to be taken (after `staleLine`).
  std::optional<std::vector<Velora::string>> RankedWords(uint32_t n, size_t limit,
                                                         const std::function<bool(const Velora::string&)>& wanted,
                                                         const char16_t* staleLine);
  void ReadFile() REQUIRES(mutex_);
  void SaveFile() REQUIRES(mutex_);
  void Rank() REQUIRES(mutex_);

  const uint32_t maxFileLen_;
  const std::u16string cePath_;
  const std::shared_ptr<ISearchOwner> owner_;
  // The two lists and the changed flag: the UI thread records and clears,
  // workers read the ranked list.
  ce::Mutex mutex_;
  std::vector<HistoryEntry> chronological_ GUARDED_BY(mutex_);
  std::vector<HistoryEntry> ranked_ GUARDED_BY(mutex_);
  bool changed_ GUARDED_BY(mutex_) = false;
};

// Spaces, tabs, vertical tabs, form feeds, carriage returns and line feeds
// taken off both ends.
Velora::string TrimmedSearchText(const Velora::string& text);

}  // namespace Velora::Services::google_suggestion
