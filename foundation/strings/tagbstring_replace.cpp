#include "foundation/strings/tagbstring.h"
#include "foundation/strings/tagbstring_internal.h"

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
  static constexpr size_t kOnStack = 32;

 public:
  MatchList() = default;
  ~MatchList() {
    // Most lists never leave the stack; they skip the call.
    if (heap_ != nullptr) fast_free(heap_);
  }
  MatchList(const MatchList&) = delete;
  MatchList& operator=(const MatchList&) = delete;

  bool Add(int32_t position) {
    if (count_ == room_ && !Grow()) return false;
    Items()[count_++] = position;
    return true;
  }
  size_t size() const { return count_; }
  int32_t operator[](size_t index) const { return heap_ == nullptr ? onStack_[index] : heap_[index]; }

 private:
  int32_t* Items() { return heap_ == nullptr ? onStack_ : heap_; }

  bool Grow() {
    const size_t room = room_ * 2;
    void* block = heap_ == nullptr ? fast_malloc(room * sizeof(int32_t)) : fast_realloc(heap_, room * sizeof(int32_t));
    if (block == nullptr) return false;
    auto* items = static_cast<int32_t*>(block);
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

// Every match from `first` on, with `finalSize` going from the size without
// them to the size of the result; false when the list cannot grow or the
// result would be too long.
template <class Search>
bool CollectMatches(const tagbstring* source, const tagbstring* find, const tagbstring* replacement, int32_t first,
                    Search search, MatchList& matches, int64_t& finalSize) {
  const int64_t growEach = int64_t{replacement->size} - find->size;
  for (int32_t at = first; at >= 0; at = search(source, at + find->size, find)) {
    if (!matches.Add(at)) return false;
    finalSize += growEach;
    if (finalSize > kLongestText) return false;
  }
  return true;
}

template <class Search>
void ReplaceInPlace(tagbstring* target, const tagbstring* find, const tagbstring* replacement, int32_t pos,
                    Search search) {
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
  int32_t shrink = 0;
  int32_t kept = pos;
  for (int32_t at = search(target, kept, find); at >= 0; at = search(target, kept, find)) {
    if (shrink != 0) MoveUnits(target->text + kept - shrink, target->text + kept, at - kept);
    std::copy_n(replacement->text, replacement->size, target->text + at - shrink);
    shrink += shrinkEach;
    kept = at + find->size;
  }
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
  const int64_t growEach = int64_t{replacement->size} - find->size;
  MatchList matches;
  int64_t finalSize = target->size;
  if (!CollectMatches(target, find, replacement, search(target, pos, find), search, matches, finalSize)) {
    return BSTR_ERR;
  }
  if (ReserveForText(target, static_cast<int32_t>(finalSize)) != BSTR_OK) return BSTR_ERR;

  char16_t* text = target->text;
  int64_t pieceEnd = target->size;
  for (size_t k = matches.size(); k-- > 0;) {
    const int64_t at = matches[k];
    const int64_t pieceStart = at + find->size;
    const int64_t grownBefore = static_cast<int64_t>(k) * growEach;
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

// Copies a piece of a result. The pieces never overlap what is written, and
// are mostly a few units.
inline void CopyPiece(char16_t* to, const char16_t* from, int64_t count) {
  if (count >= 16) {
    std::memcpy(to, from, static_cast<size_t>(count) * sizeof(char16_t));
    return;
  }
  for (int64_t i = 0; i < count; ++i) to[i] = from[i];
}

// Writes a result front to back, the source's text up to each match and then
// the replacement, so that every unit is written once, into a buffer of
// `room` units before the terminator.
class PieceWriter {
 public:
  // `written` units are written already, the source's up to `from` and the
  // replacements of the matches before it.
  PieceWriter(char16_t* out, int64_t room, const tagbstring* source, const tagbstring* find,
              const tagbstring* replacement, int64_t written = 0, int32_t from = 0)
      : out_(out),
        room_(room),
        source_(source),
        find_(find),
        replacement_(replacement),
        written_(written),
        from_(from) {}

  bool Fits(int32_t at) const { return written_ + (at - from_) + replacement_->size <= room_; }
  bool RestFits() const { return written_ + (source_->size - from_) <= room_; }
  int64_t written() const { return written_; }
  // The size of the result when the matches still to come change it by `growth`.
  int64_t SizeWith(int64_t growth) const { return written_ + (source_->size - from_) + growth; }

  // The buffer grew, keeping what was written.
  void MoveTo(char16_t* out, int64_t room) {
    out_ = out;
    room_ = room;
  }

  void Match(int32_t at) {
    Write(source_->text + from_, at - from_);
    Write(replacement_->text, replacement_->size);
    from_ = at + find_->size;
  }

  // Writes the rest of the source and the terminator; answers the size written.
  int32_t Finish() {
    Write(source_->text + from_, source_->size - from_);
    out_[written_] = 0;
    return static_cast<int32_t>(written_);
  }

 private:
  void Write(const char16_t* from, int64_t count) {
    CopyPiece(out_ + written_, from, count);
    written_ += count;
  }

  char16_t* out_;
  int64_t room_;
  const tagbstring* const source_;
  const tagbstring* const find_;
  const tagbstring* const replacement_;
  int64_t written_;
  int32_t from_;
};

// A result that outgrows the target's room: the matches still to come, from
// `at` on, give its size; the buffer grows once, keeping what is written, and
// takes the rest. Away from the usual path, which fits. A failure leaves the
// target empty.
template <class Search>
[[gnu::noinline]] int WriteTheRestGrown(tagbstring* target, PieceWriter writer, int32_t at, const tagbstring* source,
                                        const tagbstring* find, const tagbstring* replacement, Search search) {
  MatchList matches;
  int64_t finalSize = writer.SizeWith(0);
  bool grown = CollectMatches(source, find, replacement, at, search, matches, finalSize);
  if (grown) {
    target->size = static_cast<int32_t>(writer.written());
    grown = ReserveForText(target, static_cast<int32_t>(finalSize)) == BSTR_OK;
  }
  if (!grown) {
    target->size = 0;
    target->text[0] = 0;
    return BSTR_ERR;
  }
  writer.MoveTo(target->text, int64_t{target->capacity} - 1);
  for (size_t k = 0; k < matches.size(); ++k) writer.Match(matches[k]);
  target->size = writer.Finish();
  return BSTR_OK;
}

// The source is only read, so the result goes straight into the target's
// buffer as the matches are found, for as long as it has room.
template <class Search>
int WriteReplaced(tagbstring* target, const tagbstring* source, const tagbstring* find, const tagbstring* replacement,
                  int32_t pos, Search search) {
  PieceWriter writer(target->text, int64_t{target->capacity} - 1, source, find, replacement);
  int32_t at = search(source, pos, find);
  for (; at >= 0 && writer.Fits(at); at = search(source, at + find->size, find)) writer.Match(at);
  if (at >= 0 || !writer.RestFits()) return WriteTheRestGrown(target, writer, at, source, find, replacement, search);
  target->size = writer.Finish();
  return BSTR_OK;
}

// WriteReplaced with tbfind, the usual search, in one pass with the texts in
// locals: the scan goes on from each match, and the pieces are copied as they
// are passed. Through the general loop, setting up a search for every match
// and reading the texts again through the records cost more than the whole
// of a short text. A result that outgrows the target's room goes on the
// general way from where it stands.
[[gnu::always_inline]] inline int WriteReplacedForward(tagbstring* target, const tagbstring* source,
                                                       const tagbstring* find, const tagbstring* replacement,
                                                       int32_t pos) {
  const char16_t* const text = source->text;
  const int32_t size = source->size;
  const char16_t* const needle = find->text;
  const int32_t length = find->size;
  const char16_t first = needle[0];
  const char16_t* const with = replacement->text;
  const int32_t withSize = replacement->size;
  char16_t* const out = target->text;
  const int64_t room = int64_t{target->capacity} - 1;
  int64_t written = 0;
  int32_t from = 0;
  for (int32_t i = pos; i <= size - length;) {
    if (text[i] != first || !SameUnits(needle + 1, text + i + 1, length - 1)) {
      ++i;
      continue;
    }
    if (written + (i - from) + withSize > room) {
      const PieceWriter writer(out, room, source, find, replacement, written, from);
      return WriteTheRestGrown(target, writer, i, source, find, replacement, tbfind);
    }
    CopyPiece(out + written, text + from, i - from);
    written += i - from;
    CopyPiece(out + written, with, withSize);
    written += withSize;
    i += length;
    from = i;
  }
  if (written + (size - from) > room) {
    const PieceWriter writer(out, room, source, find, replacement, written, from);
    return WriteTheRestGrown(target, writer, BSTR_ERR, source, find, replacement, tbfind);
  }
  CopyPiece(out + written, text + from, size - from);
  written += size - from;
  out[written] = 0;
  target->size = static_cast<int32_t>(written);
  return BSTR_OK;
}

bool Acceptable(const tagbstring* target, const tagbstring* find, const tagbstring* replacement, int32_t pos,
                SearchRoutine search) {
  return Writable(target) && Readable(find) && find->size != 0 && Readable(replacement) && pos >= 0 &&
         search != nullptr;
}

// Calls `replace` with the search to use. The usual one runs inline, and only
// its scan: Acceptable has settled the rest of its boundary rules. Any other
// goes through its pointer.
template <class Replace>
int WithSearch(SearchRoutine search, Replace replace) {
  if (search == tbfind) {
    return replace([](const tagbstring* r, int32_t p, const tagbstring* n) {
      return p > r->size - n->size ? BSTR_ERR : ScanForward(r, p, n);
    });
  }
  return replace(search);
}

[[gnu::always_inline]] inline int ReplaceIntoCopy(tagbstring* target, const tagbstring* source, const tagbstring* find,
                                                  const tagbstring* replacement, int32_t pos, SearchRoutine search) {
  if (search == tbfind) return WriteReplacedForward(target, source, find, replacement, pos);
  return WriteReplaced(target, source, find, replacement, pos, search);
}

// Texts that lie in the target's buffer are rare: they are copied out here,
// away from the usual path.
[[gnu::noinline]] int ReplaceIntoCopyOfOwnText(tagbstring* target, const tagbstring* source, const tagbstring* find,
                                               const tagbstring* replacement, int32_t pos, SearchRoutine search) {
  const DetachedSource detachedSource(target, source);
  if (detachedSource.get() == nullptr) return BSTR_ERR;
  const DetachedSource detachedFind(target, find);
  if (detachedFind.get() == nullptr) return BSTR_ERR;
  const DetachedSource detachedReplacement(target, replacement);
  if (detachedReplacement.get() == nullptr) return BSTR_ERR;
  return ReplaceIntoCopy(target, detachedSource.get(), detachedFind.get(), detachedReplacement.get(), pos, search);
}

}  // namespace

int tbfindreplace(tagbstring* target, const tagbstring* find, const tagbstring* replacement, int32_t pos,
                  SearchRoutine search) {
  if (!Acceptable(target, find, replacement, pos, search)) return BSTR_ERR;
  if (target->size < find->size) return BSTR_OK;
  const DetachedSource detachedFind(target, find);
  if (detachedFind.get() == nullptr) return BSTR_ERR;
  const DetachedSource detachedReplacement(target, replacement);
  if (detachedReplacement.get() == nullptr) return BSTR_ERR;
  return WithSearch(search, [&](auto searchRoutine) {
    return Replace(target, detachedFind.get(), detachedReplacement.get(), pos, searchRoutine);
  });
}

int tbfindreplacecopy(tagbstring* target, const tagbstring* source, const tagbstring* find,
                      const tagbstring* replacement, int32_t pos, SearchRoutine search) {
  if (!Readable(source) || !Acceptable(target, find, replacement, pos, search)) return BSTR_ERR;
  if (LiesInside(target, source->text) || LiesInside(target, find->text) || LiesInside(target, replacement->text)) {
    return ReplaceIntoCopyOfOwnText(target, source, find, replacement, pos, search);
  }
  return ReplaceIntoCopy(target, source, find, replacement, pos, search);
}

int FindReplaceIntoFresh(tagbstring* target, const tagbstring* source, const tagbstring* find,
                         const tagbstring* replacement, SearchRoutine search) {
  if (find->size == 0) return BSTR_ERR;
  return ReplaceIntoCopy(target, source, find, replacement, 0, search);
}

}  // namespace Bstrlib
