/*
 * Keeps the search history as word and count lines in a file. Entries are read at construction,
 * kept in order of last use, and ranked by count for the workers, with recent words first among
 * equal counts. AddWord moves a word to the end with its count raised; the file is rewritten at
 * destruction only if anything changed, while Clear truncates it at once. Worker calls check,
 * before each word they keep, that their request is still current, give up otherwise, and hand
 * finished lists to the owner.
 */
#include "services/internet/search/search_history.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>

#include "platform/ce/debug_output.h"
#include "platform/ce/files/paths.h"
#include "platform/ce/text.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/velora_assert.h"
#include "services/internet/search/web_get.h"

namespace Velora::Services::google_suggestion {
namespace {

constexpr char16_t kTrimSet[] = u" \t\v\f\r\n";

// A word is written on one line with one tab after it: its own tabs and
// line breaks would make another entry of it.
Velora::string OnOneLine(Velora::string word) {
  for (const char16_t* breaking : {u"\t", u"\r", u"\n"}) word.findreplace(breaking, u" ");
  return word;
}

// The entry of one file line, or none for a line without a tab or with
// nothing before or after its first tab.
std::optional<HistoryEntry> EntryOfLine(const std::u16string& line) {
  const size_t tab = line.find(u'\t');
  // "word\t3" gives word with count 3, while "\t3", "word\t" and "word" are dropped.
  if (tab == std::u16string::npos || tab == 0 || tab + 1 == line.size()) return std::nullopt;
  const Velora::string countText(line.c_str() + tab + 1, static_cast<int32_t>(line.size() - tab - 1));
  const zentrix::optional<int32_t> count = countText.ToLong();
  // A count that does not parse becomes 0, keeping the word.
  return HistoryEntry{count ? static_cast<uint32_t>(count.value) : 0u,
                      Velora::string(line.c_str(), static_cast<int32_t>(tab))};
}

bool BeginsWithIgnoringCase(const Velora::string& word, const Velora::string& prefix) {
  // Compares only the first prefix.length() characters, so an empty prefix matches every word.
  return word.length() >= prefix.length() && word.midstr(0, prefix.length()).caselessEqual(prefix);
}

}  // namespace

Velora::string TrimmedSearchText(const Velora::string& text) {
  Velora::string trimmed = text;
  trimmed.ltrim(Velora::string(kTrimSet));
  trimmed.rtrim(Velora::string(kTrimSet));
  return trimmed;
}

HistoryGet::HistoryGet(uint32_t maxFileLen, std::u16string cePath, std::shared_ptr<ISearchOwner> owner)
    : maxFileLen_(maxFileLen), cePath_(std::move(cePath)), owner_(std::move(owner)) {
  ce::MutexLock lock(mutex_);
  ReadFile();
}

HistoryGet::~HistoryGet() {
  ce::MutexLock lock(mutex_);
  // Unsaved changes are written once, here.
  if (changed_) SaveFile();
}

void HistoryGet::ReadFile() {
  OutputDebugStringW(u"HistoryGet::ReadFile \r\n");
  chronological_.clear();
  const std::optional<std::filesystem::path> path = ce::MapPath(cePath_);
  std::ifstream file;
  // A path that cannot be mapped leaves the stream closed, so the history starts empty.
  if (path) file.open(*path, std::ios::binary);
  std::string bytes;
  // The check lets maxFileLen + 1 entries be read; lines longer than kMaxLineLength are skipped,
  // not cut.
  while (file && chronological_.size() <= maxFileLen_ && std::getline(file, bytes)) {
    const std::u16string line = ce::Utf8ToUtf16(bytes);
    if (line.size() > kMaxLineLength) continue;
    if (std::optional<HistoryEntry> entry = EntryOfLine(line)) chronological_.push_back(std::move(*entry));
  }
  Rank();
}

void HistoryGet::SaveFile() {
  OutputDebugStringW(u"HistoryGet::SaveFile \r\n");
  const std::optional<std::filesystem::path> path = ce::MapPath(cePath_);
  if (!path) return;
  // Owner-only permissions; truncating first means an interrupted write leaves a partial or empty
  // file.
  const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::string text;
  for (const HistoryEntry& entry : chronological_) {
    // Written in last-use order, so reading back restores that order.
    text += ce::Utf16ToUtf8(entry.word.view()) + '\t' + std::to_string(entry.count) + '\n';
  }
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    // An error or a zero-byte write ends the loop with the rest unwritten.
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  ::close(fd);
}

void HistoryGet::Rank() {
  // Reversed first so the stable sort leaves the most recently used word first among equal counts:
  // counts 2, 5, 2 in file order rank as 5, then the last 2, then the first.
  ranked_.assign(chronological_.rbegin(), chronological_.rend());
  std::ranges::stable_sort(ranked_, [](const HistoryEntry& a, const HistoryEntry& b) { return a.count > b.count; });
}

void HistoryGet::AddWord(const Velora::string& word) {
  OutputDebugStringW(u"HistoryGet::AddWord \r\n");
  const Velora::string trimmed = OnOneLine(TrimmedSearchText(word));
  ce::MutexLock lock(mutex_);
  uint32_t count = 1;
  // Matching is case-sensitive here, unlike the prefix filter.
  const auto same = std::ranges::find_if(chronological_, [&](const HistoryEntry& e) { return e.word == trimmed; });
  if (same != chronological_.end()) {
    count = same->count + 1;
    chronological_.erase(same);
  }
  chronological_.push_back(HistoryEntry{count, trimmed});
  // Past maxFileLen, the least recently used entry goes.
  if (chronological_.size() > maxFileLen_) chronological_.erase(chronological_.begin());
  Rank();
  changed_ = true;
}

std::optional<std::vector<Velora::string>> HistoryGet::RankedWords(
    uint32_t n, size_t limit, const std::function<bool(const Velora::string&)>& wanted, const char16_t* staleLine) {
  ce::MutexLock lock(mutex_);
  std::vector<Velora::string> words;
  // The request check runs only when a word passes the filter, so a stale worker with no matches
  // still completes with an empty list.
  for (size_t i = 0; i < ranked_.size() && words.size() < limit; ++i) {
    if (!wanted(ranked_[i].word)) continue;
    if (owner_->CurrentRequest() != n) {
      OutputDebugStringW(staleLine);
      return std::nullopt;
    }
    words.push_back(ranked_[i].word);
  }
  return words;
}

void HistoryGet::GetRecentList(uint32_t n) {
  VELORA_ASSERT(owner_);
  OutputDebugStringW(u"HistoryGet::GetRecentList \r\n");
  // The recent list is capped at MaxRecentLen, while the filtered list takes every match.
  std::optional<std::vector<Velora::string>> words = RankedWords(
      n,
      owner_->MaxRecentLen(),
      [](const Velora::string&) { return true; },
      u"HistoryGet::GetRecentList, Thread ID Changed! \r\n");
  if (!words) return;
  NKDbgPrintfW(u"[HistoryGet] - GetRecentList count = %d\r\n", static_cast<int32_t>(words->size()));
  owner_->Complete(n, ListPart::History, std::move(*words));
}

void HistoryGet::FilterList(uint32_t n) {
  VELORA_ASSERT(owner_);
  OutputDebugStringW(u"HistoryGet::FilterList \r\n");
  const Velora::string prefix = TrimmedSearchText(owner_->QueryText());
  std::optional<std::vector<Velora::string>> words = RankedWords(
      n,
      SIZE_MAX,
      [&prefix](const Velora::string& word) { return BeginsWithIgnoringCase(word, prefix); },
      u"HistoryGet::FilterList, Thread ID Changed! \r\n");
  if (words) owner_->Complete(n, ListPart::History, std::move(*words));
}

void HistoryGet::FilterList2(uint32_t n, WebGet& download) {
  OutputDebugStringW(u"HistoryGet::FilterList2 \r\n");
  const DWORD start = GetTickCount();
  // History words reach the owner before the download starts, so they are listed first.
  FilterList(n);
  NKDbgPrintfW(u"HistoryGet::FilterList2, Finish Filter: %d \r\n", static_cast<int32_t>(GetTickCount() - start));
  download.Download(n);
  NKDbgPrintfW(u"HistoryGet::FilterList2, Finish Download: %d \r\n", static_cast<int32_t>(GetTickCount() - start));
}

bool HistoryGet::Empty() {
  ce::MutexLock lock(mutex_);
  return chronological_.empty();
}

void HistoryGet::Clear() {
  OutputDebugStringW(u"HistoryGet::ClearFile \r\n");
  ce::MutexLock lock(mutex_);
  chronological_.clear();
  // The file is truncated at once rather than at destruction.
  ranked_.clear();
  const std::optional<std::filesystem::path> path = ce::MapPath(cePath_);
  if (!path) return;
  const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}

}  // namespace Velora::Services::google_suggestion
