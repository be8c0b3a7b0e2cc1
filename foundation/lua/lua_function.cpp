/*
 * Keeps each handle on its record's doubly linked list. Join appends after the anchor's previous
 * end. Release unlinks the handle and hands the record back to the table once the anchor has no
 * next. The destructor and assignment both go through these two.
 */
#include "foundation/lua/lua_function.h"

#include "platform/lua/call_context.h"

LuaFunction::LuaFunction(LuaObjectRecord* record) noexcept { Join(record); }

LuaFunction::LuaFunction(lua_State* L, int index) { Join(LuaObjectTable::FindOrCreate(L, index)); }

LuaFunction::LuaFunction(const LuaFunction& other) noexcept : LuaHandleLink() { Join(other.record_); }

LuaFunction& LuaFunction::operator=(const LuaFunction& other) noexcept {
  // Same record: releasing first could free the very value being joined.
  if (other.record_ == record_) return *this;
  Release();
  Join(other.record_);
  return *this;
}

LuaFunction::~LuaFunction() { Release(); }

void LuaFunction::Join(LuaObjectRecord* record) noexcept {
  record_ = record;
  if (record == nullptr) return;
  LuaHandleLink& anchor = record->handles;
  // An empty list has a null previous on its anchor, so the first handle links directly after the
  // anchor itself.
  LuaHandleLink* last = anchor.previous != nullptr ? anchor.previous : &anchor;
  previous = last;
  next = nullptr;
  last->next = this;
  anchor.previous = this;
}

void LuaFunction::Release() noexcept {
  LuaObjectRecord* record = record_;
  if (record == nullptr) return;
  LuaHandleLink& anchor = record->handles;
  previous->next = next;
  if (next != nullptr) {
    next->previous = previous;
  } else {
    // Removing the last handle moves the tail back; when that tail is the anchor, previous goes
    // null again so that Join sees an empty list.
    anchor.previous = previous == &anchor ? nullptr : previous;
  }
  previous = nullptr;
  next = nullptr;
  record_ = nullptr;
  if (anchor.next == nullptr) LuaObjectTable::Release(record);
}

bool LuaFunction::Push() const {
  if (!IsAlive()) return false;
  lua_rawgeti(record_->state, LUA_REGISTRYINDEX, record_->reference);
  return true;
}

bool LuaFunction::Push(lua_State* L) const {
  if (!IsAlive()) return false;
  if (L != record_->state) {
    // Coroutines share their main state's registry, and with it the reference.
    const LuaCallContext* context = lua_getawesomedata(L);
    if (context == nullptr || context->state != record_->state) return false;
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, record_->reference);
  return true;
}
