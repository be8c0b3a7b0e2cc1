// Bstrlib::BString (Velora::string): the one string of the whole program. A
// handle of one pointer to a shared header {capacity, size, UTF-16 text,
// references}; copies share the header and a change first makes it private.
// Misuse is reported on the debug output and the program carries on; only
// running out of memory and bad input to the 8-bit converters throw.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/base/optional.h"
#include "foundation/strings/tagbstring.h"
#include "platform/ce/format.h"

namespace Bstrlib {

class BString;
using BStringList = std::vector<BString>;

// The header shared by every handle on one text. The reference count is
// atomic: strings travel between threads inside posted callbacks and log lines.
struct BStringHeader {
  tagbstring record;
  std::atomic<int32_t> references;
};

// The characters callers trim: space, tab, vertical tab, form feed, carriage
// return and line feed.
inline constexpr char16_t kWhiteSpace[] = u" \t\v\f\r\n";

class BString {
 public:
  // A read of one code unit by index.
  class CharRef {
   public:
    CharRef(int32_t index, const BString& string) : index_(index), string_(string) {}
    operator char16_t() const { return string_.At(index_); }

   private:
    int32_t index_;
    const BString& string_;
  };

  BString() noexcept = default;
  BString(const char16_t* text);
  BString(const char16_t* buffer, int32_t count);
  explicit BString(char16_t unit);
  // Inline: copying is the most frequent operation, and costs one increment.
  BString(const BString& other) noexcept : header_(other.header_) {
    if (header_ != nullptr) header_->references.fetch_add(1, std::memory_order_relaxed);
  }
  BString(BString&& other) noexcept;
  BString(const BStringList& list, char16_t separator);
  ~BString();

  BString& operator=(const BString& other);
  BString& operator=(BString&& other);
  BString& operator=(const char16_t* text);
  BString& operator=(char16_t unit);
  BString& operator=(const tagbstring& record);

  // A new private header of that capacity with an empty text; throws
  // std::bad_alloc when no buffer can be had.
  void Allocate(int32_t capacity);
  // Room for n code units by the growth rule.
  void alloc(int32_t n);

  int32_t length() const;
  const char16_t* c_str() const;
  // The text as the platform's interfaces take it.
  std::u16string_view view() const { return {c_str(), static_cast<size_t>(length())}; }
  CharRef character(int32_t index) const;
  char16_t At(int32_t index) const;

  bool operator==(const BString& other) const;
  bool operator==(const char16_t* text) const;
  bool operator!=(const BString& other) const { return !(*this == other); }
  bool operator<(const BString& other) const;
  bool operator<=(const BString& other) const;
  int caselessEqual(const BString& other) const;
  int caselessCmp(const BString& other) const;

  int find(char16_t unit, int32_t pos = 0) const;
  // Inline: most searches are short, and a call chain would cost more than
  // the search.
  int find(const char16_t* text, int32_t pos = 0) const {
    if (text == nullptr || pos < 0) return -1;
    const std::u16string_view haystack = header_ != nullptr && header_->record.text != nullptr
                                             ? std::u16string_view(header_->record.text, header_->record.size)
                                             : std::u16string_view();
    if (static_cast<size_t>(pos) > haystack.size()) return -1;
    const size_t at = haystack.find(text, static_cast<size_t>(pos));
    return at == std::u16string_view::npos ? -1 : static_cast<int>(at);
  }
  int find(const BString& other) const;
  int reversefind(const char16_t* text, int32_t pos) const;
  int findchr(const char16_t* set, int32_t pos = 0) const;
  int reversefindchr(const char16_t* set, int32_t pos) const;
  int caselessfind(const char16_t* text) const;

  BString& operator+=(const BString& other);
  BString& operator+=(const char16_t* text);
  BString& operator+=(char16_t unit);
  BString operator+(const BString& other) const;
  BString operator+(const char16_t* text) const;
  friend BString operator+(const char16_t* text, const BString& string);

  void insert(int32_t pos, const BString& other, char16_t fill);
  void insertchrs(int32_t pos, int32_t count, char16_t fill);
  void remove(int32_t pos, int32_t count);
  void replace(int32_t pos, int32_t count, const char16_t* text, char16_t fill = u' ');
  void findreplace(const char16_t* find, const char16_t* replacement);
  void findreplacecaseless(const char16_t* find, const char16_t* replacement);
  void trunc(int32_t n);
  void ltrim(const BString& set = BString(kWhiteSpace));
  void rtrim(const BString& set = BString(kWhiteSpace));
  void toupper();
  void tolower();

  // printf-style: %s and %ls take UTF-16 text (a BString too), %ld is 32 bits.
  template <class... A>
  void format(const char16_t* formatText, const A&... args) {
    const std::array<ce::FormatArg, sizeof...(A)> list{FormatArgOf(args)...};
    formatArgs(formatText, list);
  }
  void formatArgs(const char16_t* formatText, std::span<const ce::FormatArg> args);

  BString midstr(int32_t left, int32_t len) const;
  BString mid(int32_t left) const;
  bool split(char16_t separator, BString& before, BString& after) const;
  size_t SplitToList(BStringList& list) const;

  static BString __UTF8ToBString(const char* text);
  static BString __UTF8ToBString(const char* bytes, int32_t count);
  static BString __ASCIIToBString(const char* text);
  static BString __ASCIIToBString(const char* bytes, int32_t count);

  zentrix::optional<int32_t> ToLong() const;
  zentrix::optional<uint32_t> ToUInt() const;
  bool TryGetInt(int32_t& value) const;

 private:
  static ce::FormatArg FormatArgOf(const BString& s) { return ce::FormatArg(s.c_str()); }
  template <class T>
  static ce::FormatArg FormatArgOf(const T& value) {
    return ce::FormatArg(value);
  }

  // The header, made when a null handle is first used; a read of a null
  // handle uses the shared empty record instead, so that reads never allocate.
  BStringHeader* Header();
  const tagbstring* Record() const;
  // Makes the header private; a shared one is copied with the room a copy
  // gets by the growth rule.
  tagbstring* Writable();
  bool Protected() const;
  // Whether other handles hold the header too.
  bool Shared() const;
  // For a change that adds `count` units at `pos` on a shared header: the
  // private copy is made once, with room for the result by the growth rule,
  // and holds the result (the units, or `fill` for none; past the end the gap
  // up to pos is `fill` too). Copying first and growing after would double
  // the room once more. False, with nothing done, for a negative pos or a
  // result too long: the change then reports its failure as usual.
  bool InsertIntoCopy(int32_t pos, const char16_t* units, int32_t count, char16_t fill = u' ');
  // For a change that writes the text anew: a shared header is left to the
  // other handles and this one takes a new, empty private header with room
  // for the text. Answers the shared header, still referenced, for the change
  // to read and then DropShared; null when the header was private or null.
  BStringHeader* Detach();
  // Lets go of a reference to a header that was shared.
  static void DropShared(BStringHeader* header);
  void Release();
  void Take(BStringHeader* header);
  // findreplace and findreplacecaseless: their search, and what they report when it fails.
  void FindReplace(const char16_t* find, const char16_t* replacement, SearchRoutine search, const char16_t* failure);

  BStringHeader* header_ = nullptr;
};

}  // namespace Bstrlib

namespace Velora {
using string = Bstrlib::BString;
}
