// The text-buffer routines under the string class: plain functions on a
// record {capacity, size, text} that reserve room, copy, append, insert,
// delete, replace, search, compare and format UTF-16 text. Routines that
// change a record answer 0 (BSTR_OK) or -1 (BSTR_ERR) and leave the record
// unchanged on failure unless said otherwise; searches answer an index or -1;
// comparisons answer -32768 for an unusable operand. No routine prints or
// throws. All memory comes from the Lua library's allocator.
#pragma once

#include <cstdint>
#include <span>

#include "platform/ce/format.h"

namespace Bstrlib {

struct tagbstring {
  int32_t capacity;  // code units of the buffer, terminator included; negative: write-protected
  int32_t size;      // code units of text
  char16_t* text;    // terminated by a 0 code unit at index size
};

constexpr int BSTR_OK = 0;
constexpr int BSTR_ERR = -1;
constexpr int kCompareError = -32768;

// One bit for each of the 65,536 code units.
struct CharSet {
  uint32_t bits[65536 / 32];
  bool Contains(char16_t unit) const { return (bits[unit >> 5] >> (unit & 31)) & 1u; }
};

// A search routine that tbfindreplace is given: tbfind or tbfindcaseless.
using SearchRoutine = int (*)(const tagbstring* record, int32_t pos, const tagbstring* needle);

int tbreserve(tagbstring* record, int32_t n);
tagbstring* tbfromtext(const char16_t* text, int32_t minimumCapacity);
tagbstring* tbduplicate(const tagbstring* record);
int tbassign(tagbstring* target, const tagbstring* source);
int tbappend(tagbstring* target, const tagbstring* source);
int tbappendtext(tagbstring* target, const char16_t* text);
int tbdelete(tagbstring* record, int32_t pos, int32_t count);
// source may be null: only the gap is filled.
int tbsetat(tagbstring* target, int32_t pos, const tagbstring* source, char16_t fill);
int tbinsert(tagbstring* target, int32_t pos, const tagbstring* source, char16_t fill);
int tbreplace(tagbstring* target, int32_t pos, int32_t count, const tagbstring* source, char16_t fill);

int tbfind(const tagbstring* record, int32_t pos, const tagbstring* needle);
int tbfindreverse(const tagbstring* record, int32_t pos, const tagbstring* needle);
int tbfindcaseless(const tagbstring* record, int32_t pos, const tagbstring* needle);

int tbcharset(const tagbstring* set, CharSet* table);
int tbfindinset(const tagbstring* record, int32_t pos, const tagbstring* set);
int tbfindinsetreverse(const tagbstring* record, int32_t pos, const tagbstring* set);
int tbfindnotinset(const tagbstring* record, const tagbstring* set);
int tbfindnotinsetreverse(const tagbstring* record, int32_t pos, const tagbstring* set);

int tbfindreplace(tagbstring* target, const tagbstring* find, const tagbstring* replacement, int32_t pos,
                  SearchRoutine search);
// tbfindreplace on a text that is not to change: the target's text becomes
// the source's, with every match from pos on replaced. The string class
// makes a shared text private this way, writing each unit once. A failure
// before the writing starts leaves the target as it was, a later one empty.
int tbfindreplacecopy(tagbstring* target, const tagbstring* source, const tagbstring* find,
                      const tagbstring* replacement, int32_t pos, SearchRoutine search);

int tbcompare(const tagbstring* left, const tagbstring* right);
int tbcomparecaseless(const tagbstring* left, const tagbstring* right);

// A new record holding the formatted text; null for a null format or no memory.
tagbstring* tbformat(const char16_t* format, std::span<const ce::FormatArg> args);
int tbdestroy(tagbstring* record);

}  // namespace Bstrlib
