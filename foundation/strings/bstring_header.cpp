// The handle and its shared header: construction, assignment, sharing and
// making private.
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "foundation/strings/bstring.h"
#include "foundation/strings/bstring_internal.h"
#include "foundation/strings/growth_rule.h"
#include "platform/ce/text.h"

namespace Bstrlib {
namespace {

// The room a handle made on demand starts with, and the room a single-unit assignment gets; it is
// also the growth rule's smallest room.
constexpr int32_t kLazyCapacity = 8;

// NewHeader places the text at header + 1, so the header must end exactly where the inline buffer
// is expected.
static_assert(sizeof(BStringHeader) == kInlineBufferOffset);

}  // namespace

// Capacity 1 over size 0 keeps the record Usable (0 < 1), so reads on a null handle pass the same
// checks as reads on an empty string.
const tagbstring kEmptyRecord{1, 0, const_cast<char16_t*>(u"")};

void Report(const char16_t* message) { OutputDebugStringW(message); }

// A null or overlong text only reports and leaves the handle null, which reads as empty; lack of
// memory throws. The buffer gets exactly count + 1 units, so "abc" gives size 3, capacity 4.
BString::BString(const char16_t* text) {
  if (text == nullptr) {
    Report(u"BString::Failure in (char *) constructor\n");
    return;
  }
  const size_t length = ce::TextLength(text);
  if (length > static_cast<size_t>(kLongestText)) {
    Report(u"BString::Failure in (char *) constructor, string too large\n");
    return;
  }
  const auto count = static_cast<int32_t>(length);
  header_ = NewHeader(text, count, count + 1);
  if (header_ == nullptr) throw std::bad_alloc();
}

BString::BString(const char16_t* buffer, int32_t count) {
  // A null buffer is accepted with a count of 0, since NewHeader then copies nothing and only
  // writes the terminator.
  if ((buffer == nullptr && count > 0) || count < 0) {
    Report(u"BString::Failure in (char *) constructor\n");
    return;
  }
  if (count > kLongestText) {
    Report(u"BString::Failure in (char *) constructor, string too large\n");
    return;
  }
  header_ = NewHeader(buffer, count, count + 1);
  if (header_ == nullptr) throw std::bad_alloc();
}

BString::BString(char16_t unit) {
  header_ = NewHeader(&unit, 1, 2);
  if (header_ == nullptr) throw std::bad_alloc();
}

BString::BString(BString&& other) noexcept : header_(other.header_) { other.header_ = nullptr; }

BString::BString(const BStringList& list, char16_t separator) {
  // Counts one unit per item for a separator and one for the terminator, which is one more than
  // needed. With lengths 2 and 3 this gives 1 + 3 + 4 = 8, GrowthCapacity makes it 16, and
  // "ab,cde" uses 7. The sum is kept in 64 bits so the check comes before any overflow.
  int64_t room = 1;
  for (const auto& item : list) room += int64_t{item.length()} + 1;
  if (room > kLongestText) {
    Report(u"BString::Failure in (BStringList) constructor, too long\n");
    return;
  }
  header_ = NewHeader(nullptr, 0, GrowthCapacity(static_cast<int32_t>(room)));
  if (header_ == nullptr) {
    Report(u"BString::Failure in (BStringList) constructor\n");
    return;
  }
  tagbstring* record = &header_->record;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) record->text[record->size++] = separator;
    const tagbstring* item = list[i].Record();
    std::memcpy(record->text + record->size, item->text, static_cast<size_t>(item->size) * sizeof(char16_t));
    record->size += item->size;
  }
  record->text[record->size] = 0;
}

BString::~BString() { Release(); }

void BString::Release() {
  if (header_ == nullptr) return;
  // The only holder needs no atomic step: nobody else can take a reference.
  if (header_->references.load(std::memory_order_acquire) == 1 ||
      header_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    FreeHeader(header_);
  }
  // Left null in every case, so a second Release does nothing.
  header_ = nullptr;
}

void BString::DropShared(BStringHeader* header) {
  // Another sharer may have let go meanwhile: whoever drops the last
  // reference frees the header.
  if (header->references.fetch_sub(1, std::memory_order_acq_rel) == 1) FreeHeader(header);
}

// The caller must already have counted this handle's reference on header; a null header leaves the
// handle null.
void BString::Take(BStringHeader* header) {
  Release();
  header_ = header;
}

BString& BString::operator=(const BString& other) {
  // The same header, self-assignment included, needs no change. Otherwise the new reference is
  // counted before Take lets the old one go.
  if (header_ == other.header_) return *this;
  if (Protected()) Report(u"BString::Write protection error\n");
  if (other.header_ != nullptr) other.header_->references.fetch_add(1, std::memory_order_relaxed);
  Take(other.header_);
  return *this;
}

BString& BString::operator=(BString&& other) {
  if (this != &other) {
    if (Protected()) Report(u"BString::Write protection error\n");
    Release();
    header_ = other.header_;
    other.header_ = nullptr;
  }
  return *this;
}

BString& BString::operator=(const char16_t* text) {
  if (text == nullptr) {
    Release();
    return *this;
  }
  const size_t length = ce::TextLength(text);
  if (length > static_cast<size_t>(kLongestText - 1)) {
    Report(u"BString::Failure in =(const char *) operator, string too large\n");
    return *this;
  }
  // Built before the old header goes: the text may lie in it.
  const auto count = static_cast<int32_t>(length);
  BStringHeader* header = NewHeader(text, count, count + 1);
  Take(header);
  // On failure the old header is already gone, so the string is left null, reading as empty.
  if (header == nullptr) Report(u"BString::Failure in =(const char *) operator\n");
  return *this;
}

BString& BString::operator=(char16_t unit) {
  // This gives 8 units of room, where the single-unit constructor gives 2.
  BStringHeader* header = NewHeader(&unit, 1, kLazyCapacity);
  Take(header);
  if (header == nullptr) Report(u"BString::Failure in =(char) operator\n");
  return *this;
}

BString& BString::operator=(const tagbstring& record) {
  if (record.size < 0 || (record.size > 0 && record.text == nullptr)) {
    Release();
    Report(u"BString::Failure in =(tagbstring) operator, badly formed tagbstring\n");
    return *this;
  }
  // A size of 5 gets 8 units of room; a size of 8 gets GrowthCapacity(9) = 16.
  BStringHeader* header = NewHeader(record.text, record.size, GrowthCapacity(record.size + 1));
  Take(header);
  if (header == nullptr) Report(u"BString::Failure in =(tagbstring) operator\n");
  return *this;
}

// The block keeps room for the terminator, but the record notes the request. Allocate(0) gives a
// one-unit block noted as 0, and a negative request reads as write-protected.
void BString::Allocate(int32_t capacity) {
  Release();
  header_ = NewHeader(nullptr, 0, std::max(capacity, 1));
  if (header_ == nullptr) throw std::bad_alloc();
  header_->record.capacity = capacity;
}

void BString::alloc(int32_t n) {
  if (tbreserve(Writable(), n) != BSTR_OK) Report(u"BString::Failure in alloc\n");
}

BStringHeader* BString::Header() {
  if (header_ == nullptr) Allocate(kLazyCapacity);
  return header_;
}

bool BString::Protected() const { return header_ != nullptr && header_->record.capacity < 0; }

// For a shared header, puts an empty private one of matching room in its place. It hands back the
// old header, still holding this handle's reference, for the caller to read and then drop. A null
// or unshared handle gives null and stays unchanged.
BStringHeader* BString::Detach() {
  if (header_ == nullptr || header_->references.load(std::memory_order_acquire) < 2) return nullptr;
  const int32_t size = Usable(&header_->record) ? header_->record.size : 0;
  // The room Writable would give its copy, so that the growth rule sees the same sizes.
  BStringHeader* fresh = NewHeader(nullptr, 0, GrowthCapacity(size + 1));
  if (fresh == nullptr) throw std::bad_alloc();
  BStringHeader* shared = header_;
  header_ = fresh;
  return shared;
}

// An unshared record is returned in place. A shared one is copied into a new header first, and
// only then is the shared reference dropped, since the copy reads the old text.
tagbstring* BString::Writable() {
  BStringHeader* header = Header();
  if (header->references.load(std::memory_order_acquire) < 2) return &header->record;
  const tagbstring& old = header->record;
  const int32_t size = Usable(&old) ? old.size : 0;
  BStringHeader* copy = NewHeader(old.text, size, GrowthCapacity(size + 1));
  if (copy == nullptr) throw std::bad_alloc();
  DropShared(header);
  header_ = copy;
  return &copy->record;
}

bool BString::Shared() const { return header_ != nullptr && header_->references.load(std::memory_order_acquire) >= 2; }

// Needs a non-null header_. A bad pos or count, or a result over kLongestText, returns false with
// nothing changed. "abc" with "xy" at 1 gives "axybc". At 5 with fill '.', it gives "abc..xy": end
// 7, capacity max(GrowthCapacity(7), 8) = 8.
bool BString::InsertIntoCopy(int32_t pos, const char16_t* units, int32_t count, char16_t fill) {
  const tagbstring& old = header_->record;
  const int32_t size = Usable(&old) ? old.size : 0;
  const int64_t end = int64_t{std::max(size, pos)} + count;
  if (pos < 0 || count < 0 || end > kLongestText) return false;
  const auto result = static_cast<int32_t>(end);
  // Never less than a plain copy gets; and the growth rule answers n itself
  // where doubling would overflow, which leaves no unit for the terminator.
  const int32_t capacity = std::max(GrowthCapacity(std::max(size + 1, result)), result + 1);
  const int32_t head = std::min(pos, size);
  BStringHeader* copy = NewHeader(old.text, head, capacity);
  if (copy == nullptr) throw std::bad_alloc();
  char16_t* text = copy->record.text;
  if (pos > size) std::fill(text + size, text + pos, fill);
  if (units != nullptr) {
    std::copy_n(units, count, text + pos);
  } else {
    std::fill_n(text + pos, count, fill);
  }
  std::copy(old.text + head, old.text + size, text + pos + count);
  copy->record.size = result;
  text[result] = 0;
  // The units may lie in the shared text: it is let go only now.
  DropShared(header_);
  header_ = copy;
  return true;
}

}  // namespace Bstrlib
