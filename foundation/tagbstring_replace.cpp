/*
 * Replaces each match of find in target, from pos on, and picks one of three ways by length. Equal
 * lengths overwrite in place, a shorter replacement compacts the text in one left-to-right pass,
 * and a longer one collects the matches and then grows the text from the end. tbfindreplace checks
 * the arguments and copies out any find or replacement whose text lies in target's buffer. It then
 * runs Replace with the given search. Matches never overlap, because each search resumes just past
 * the previous match.
 */
#include "foundation/tagbstring.h"
#include "foundation/tagbstring_internal.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/lua/fast_alloc.h"

namespace Bstrlib {
namespace {

// The match positions of a growing replacement. Few texts have more than 32
// matches, so those need no heap memory.
class MatchList {
  // Up to 32 positions fit without heap memory.
  static constexpr size_t kOnStack = 32;

 public:
  MatchList() = default;
  ~MatchList() { fast_free(heap_); }
  MatchList(const MatchList&) = delete;
  MatchList& operator=(const MatchList&) = delete;

  bool Add(int32_t position) {
    // Add fails only when growing fails, and then the list keeps what it held.
    if (count_ == room_ && !Grow()) return false;
    Items()[count_++] = position;
    return true;
  }
  size_t size() const { return count_; }
  int32_t operator[](size_t index) const { return heap_ == nullptr ? onStack_[index] : heap_[index]; }

 private:
  int32_t* Items() { return heap_ == nullptr ? onStack_ : heap_; }

  bool Grow() {
    // Room doubles on each growth: 32, 64, 128 and so on.
    const size_t room = room_ * 2;
    void* block = heap_ == nullptr ? fast_malloc(room * sizeof(int32_t)) : fast_realloc(heap_, room * sizeof(int32_t));
    if (block == nullptr) return false;
    auto* items = static_cast<int32_t*>(block);
    // Only the first growth copies the stack items; fast_realloc carries the heap ones over.
    if (heap_ == nullptr) std::copy_n(onStack_, count_, items);
    heap_ = items;
    room_ = room;
    return true;
  }

  int32_t onStack_[kOnStack];
  int32_t* heap_ = nullptr;
  size_t room_ = kOnStack;
  size_t count_ = 0;
};

template <class Search>
void ReplaceInPlace(tagbstring* target, const tagbstring* find, const tagbstring* replacement, int32_t pos,
                    Search search) {
  // Lengths are equal, so no position shifts, and resuming past the written replacement never
  // rescans it.
  for (int32_t at = search(target, pos, find); at >= 0; at = search(target, at + find->size, find)) {
    std::copy_n(replacement->text, replacement->size, target->text + at);
  }
}

// One pass from the left: everything written lies left of the next search
// start, so the text still to be searched is never disturbed.
template <class Search>
void ReplaceShrinking(tagbstring* target, const tagbstring* find, const tagbstring* replacement, int32_t pos,
                      Search search) {
  const int32_t shrinkEach = find->size - replacement->size;
  // shrink counts the units removed so far: the unit at an original index j at or after kept
  // belongs at j - shrink.
  int32_t shrink = 0;
  int32_t kept = pos;
  for (int32_t at = search(target, kept, find); at >= 0; at = search(target, kept, find)) {
    // This closes the gap between the previous match and this one. Before the first match nothing
    // has moved yet, so the step is skipped.
    if (shrink != 0) MoveUnits(target->text + kept - shrink, target->text + kept, at - kept);
    std::copy_n(replacement->text, replacement->size, target->text + at - shrink);
    shrink += shrinkEach;
    // Trace with "aXYbXYc", find "XY" and replacement "Z". The first match at 1 writes Z at 1,
    // giving shrink 1 and kept 3. The match at 4 moves "b" to 2 and writes Z at 3, giving shrink 2
    // and kept 6. The tail "c" then goes to 4, leaving "aZbZc" with size 5.
    kept = at + find->size;
  }
  // No match was found: text, size and terminator stay untouched.
  if (shrink == 0) return;
  MoveUnits(target->text + kept - shrink, target->text + kept, target->size - kept);
  target->size -= shrink;
  target->text[target->size] = 0;
}

// Collects every match first, so that the buffer grows once and every piece
// of text moves once, from the last match backwards.
template <class Search>
int ReplaceGrowing(tagbstring* target, const tagbstring* find, const tagbstring* replacement, int32_t pos,
                   Search search) {
  // The growth is widened to 64 bits so that the sizes summed below cannot overflow int32_t.
  const int64_t growEach = int64_t{replacement->size} - find->size;
  MatchList matches;
  int64_t finalSize = target->size;
  for (int32_t at = search(target, pos, find); at >= 0; at = search(target, at + find->size, find)) {
    // Every failure before tbreserve returns with the target still unchanged.
    if (!matches.Add(at)) return BSTR_ERR;
    finalSize += growEach;
    if (finalSize > kLongestText) return BSTR_ERR;
  }
  if (tbreserve(target, static_cast<int32_t>(finalSize)) != BSTR_OK) return BSTR_ERR;

  // The buffer is read only after tbreserve, because growing may move it.
  char16_t* text = target->text;
  int64_t pieceEnd = target->size;
  for (size_t k = matches.size(); k-- > 0;) {
    const int64_t at = matches[k];
    const int64_t pieceStart = at + find->size;
    const int64_t grownBefore = static_cast<int64_t>(k) * growEach;
    // The piece after match k moves right by (k + 1) * growEach. Take "aXbXc", find "X",
    // replacement "YY", with matches 1 and 3. "c" moves from 4 to 6, YY goes to 4, then "b" moves
    // from 2 to 3 and YY goes to 1, giving "aYYbYYc".
    MoveUnits(text + pieceStart + grownBefore + growEach, text + pieceStart, pieceEnd - pieceStart);
    std::copy_n(replacement->text, replacement->size, text + at + grownBefore);
    pieceEnd = at;
  }
  target->size = static_cast<int32_t>(finalSize);
  text[finalSize] = 0;
  return BSTR_OK;
}

template <class Search>
int Replace(tagbstring* target, const tagbstring* find, const tagbstring* replacement, int32_t pos, Search search) {
  if (find->size == replacement->size) {
    ReplaceInPlace(target, find, replacement, pos, search);
    return BSTR_OK;
  }
  if (find->size > replacement->size) {
    ReplaceShrinking(target, find, replacement, pos, search);
    return BSTR_OK;
  }
  return ReplaceGrowing(target, find, replacement, pos, search);
}

}  // namespace

int tbfindreplace(tagbstring* target, const tagbstring* find, const tagbstring* replacement, int32_t pos,
                  SearchRoutine search) {
  // An empty find is refused, since it would match at every position.
  if (!Writable(target) || !Readable(find) || find->size == 0 || !Readable(replacement) || pos < 0 ||
      search == nullptr) {
    return BSTR_ERR;
  }
  // A target shorter than find holds no match, so it stays as it is and the call succeeds.
  if (target->size < find->size) return BSTR_OK;
  const DetachedSource detachedFind(target, find);
  // A null source means the copy could not be made.
  if (detachedFind.get() == nullptr) return BSTR_ERR;
  const DetachedSource detachedReplacement(target, replacement);
  if (detachedReplacement.get() == nullptr) return BSTR_ERR;
  // From here on, find and replacement may point to copies that live only until this call returns.
  find = detachedFind.get();
  replacement = detachedReplacement.get();

  // The usual search runs inline; any other goes through its pointer.
  if (search == tbfind) {
    return Replace(target, find, replacement, pos,
                   [](const tagbstring* r, int32_t p, const tagbstring* n) { return FindForward(r, p, n); });
  }
  return Replace(target, find, replacement, pos, search);
}

}  // namespace Bstrlib
