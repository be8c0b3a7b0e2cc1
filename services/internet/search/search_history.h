// The texts the user searched for, with how often each was searched, kept in
// the file "\windows\search_history" (UTF-8, one "WORD<TAB>COUNT" line per
// entry, oldest first). Read when made, written back when destroyed if a
// search was recorded. The UI thread records searches while suggestion
// workers list words, so every list operation takes the object's lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/strings/bstring.h"
#include "platform/ce/annotated_mutex.h"

namespace Velora::Services::google_suggestion {

struct HistoryEntry {
  uint32_t count = 0;
  Velora::string word;
};

class HistoryGet {
 public:
  // Lines longer than this many characters are skipped when reading.
  static constexpr size_t kMaxLineLength = 258;

  // Reads at most maxFileLen + 1 entries of the file at the device path.
  HistoryGet(uint32_t maxFileLen, std::u16string cePath);
  // Writes the file when a search was recorded since it was read.
  ~HistoryGet();
  HistoryGet(const HistoryGet&) = delete;
  HistoryGet& operator=(const HistoryGet&) = delete;

  // Records a search of the word (trimmed, inner tabs and line breaks made
  // spaces): an equal word (case counts) moves to the end with its count
  // raised; the oldest entry goes when the history grows past maxFileLen.
  void AddWord(const Velora::string& word);
  // The first `limit` words, most used first.
  std::vector<Velora::string> RecentWords(uint32_t limit);
  // Every word that begins with the trimmed text, ignoring case, most used
  // first.
  std::vector<Velora::string> MatchingWords(const Velora::string& text);
  bool Empty();
  // Empties the history and its file at once.
  void Clear();

 private:
  void ReadFile() REQUIRES(mutex_);
  void SaveFile() REQUIRES(mutex_);
  void Rank() REQUIRES(mutex_);

  const uint32_t maxFileLen_;
  const std::u16string cePath_;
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
