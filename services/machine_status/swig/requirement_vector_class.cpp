#include "services/machine_status/swig/requirement_vector_class.h"

#include "services/machine_status/communications/settings_item.h"

namespace Velora::Services::CommunicationsSettings {
namespace {

// The largest size the phone's vector of 32-bit values reports, as it is
// (the phone's scripts saw it wrapped to -1).
constexpr uint32_t kMaxSize = 0x3FFFFFFF;

Requirements& Self(lua_State* L) {
  Requirements* self = velora::swig::ToObject<Requirements>(L, 1);
  if (self == nullptr) velora::swig::InvalidArgument(L, 1);
  return *self;
}

[[noreturn]] void IndexError(lua_State* L, const char* member) {
  lua_pushfstring(L, "%s:%s", "SWIG_IndexError", member);
  lua_error(L);
  std::terminate();
}

// The index at argument 2, checked against the list.
size_t Index(lua_State* L, const Requirements& list, const char* member) {
  const int32_t index = zentrix::ToInt32(L, 2);
  if (index < 0 || static_cast<size_t>(index) >= list.size()) IndexError(L, member);
  return static_cast<size_t>(index);
}

int Size(lua_State* L) {
  zentrix::PushInteger(L, static_cast<uint32_t>(Self(L).size()));
  return 1;
}

int MaxSize(lua_State* L) {
  Self(L);
  zentrix::PushInteger(L, kMaxSize);
  return 1;
}

int Empty(lua_State* L) {
  lua_pushboolean(L, Self(L).empty() ? 1 : 0);
  return 1;
}

int Clear(lua_State* L) {
  Self(L).clear();
  return 0;
}

int PushBack(lua_State* L) {
  Requirements& list = Self(L);
  list.push_back(static_cast<SettingsRequirements::Value>(zentrix::ToInt32(L, 2)));
  return 0;
}

int PopBack(lua_State* L) {
  Requirements& list = Self(L);
  if (list.empty()) IndexError(L, "in vector::pop_back()");
  list.pop_back();
  return 0;
}

int Front(lua_State* L) {
  Requirements& list = Self(L);
  if (list.empty()) IndexError(L, "in vector::front()");
  zentrix::PushInteger(L, list.front());
  return 1;
}

int Back(lua_State* L) {
  Requirements& list = Self(L);
  if (list.empty()) IndexError(L, "in vector::back()");
  zentrix::PushInteger(L, list.back());
  return 1;
}

int GetItem(lua_State* L) {
  Requirements& list = Self(L);
  zentrix::PushInteger(L, list[Index(L, list, "in vector::__getitem__()")]);
  return 1;
}

int SetItem(lua_State* L) {
  Requirements& list = Self(L);
  const size_t index = Index(L, list, "in vector::__setitem__()");
  list[index] = static_cast<SettingsRequirements::Value>(zentrix::ToInt32(L, 3));
  return 0;
}

}  // namespace

void DeclareRequirementVector(velora::swig::Module& m) {
  m.Class<Requirements>("vectorSettingsRequirementsValue",
                        "std::vector< Velora::Services::CommunicationsSettings::SettingsRequirements::Value >")
      .Method("size", Size)
      .Method("max_size", MaxSize)
      .Method("empty", Empty)
      .Method("clear", Clear)
      .Method("push_back", PushBack)
      .Method("pop_back", PopBack)
      .Method("front", Front)
      .Method("back", Back)
      .Method("__getitem", GetItem)
      .Method("__setitem", SetItem);
}

}  // namespace Velora::Services::CommunicationsSettings
