/*
 * Builds the swig_module_info record that one binding module hands to the Lua runtime.
 * Declarations gather types, classes, casts, functions, variables and constants into the module's
 * own containers, and Record() then adds the end markers and points the record's arrays at them.
 * Record builds once, so every declaration must come before its first call. Each named type also
 * enters a process-wide table, where a mangled name claimed by two different records is noted for
 * TypeNameCollisions.
 */
#include "swig/runtime/binding_module.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/ce/velora_assert.h"
#include "swig/runtime/type_names.h"

namespace velora::swig {

namespace {

// Every type record by its mangled name, for the whole process. Modules
// opened into one state link types by name: two native types under one name
// would make one module's objects the other's.
struct TypeNames {
  std::mutex mutex;  // guards byName and collisions
  std::map<std::string, swig_type_info*> byName;
  // Display names of records whose mangled name another record already held.
  std::vector<std::string> collisions;
};

// A function-local static, so the table exists on first use from any module.
TypeNames& AllTypeNames() {
  static TypeNames names;
  return names;
}

void NoteTypeName(swig_type_info* type) {
  TypeNames& names = AllTypeNames();
  std::lock_guard<std::mutex> lock(names.mutex);
  // The first record keeps the name; the same record named again is no collision.
  const auto [at, added] = names.byName.emplace(type->name, type);
  if (!added && at->second != type) names.collisions.emplace_back(type->str);
}

using EventFace = zentrix::detail::ILuaEvent;

// Connect and Disconnect are each chosen by argument count: 2 is the event plus one function, 3
// the event plus two.
void DeclareEventFace(Module& module) {
  using ConnectOne = void (EventFace::*)(LuaFunction);
  using ConnectTwo = void (EventFace::*)(LuaFunction, LuaFunction);
  module.Class<EventFace>("ILuaEvent", "zentrix::detail::ILuaEvent")
      .Method("Connect",
              Overload<"ILuaEvent_Connect",
                       Case<2, swig::Method<static_cast<ConnectOne>(&EventFace::Connect)>>,
                       Case<3, swig::Method<static_cast<ConnectTwo>(&EventFace::Connect)>>>)
      .Method("Disconnect",
              Overload<"ILuaEvent_Disconnect",
                       Case<2, swig::Method<static_cast<ConnectOne>(&EventFace::Disconnect)>>,
                       Case<3, swig::Method<static_cast<ConnectTwo>(&EventFace::Disconnect)>>>);
}

}  // namespace

Module::Module(const char* name) : name_(name) {}

const char* Module::Keep(std::string text) { return texts_.emplace_back(std::move(text)).c_str(); }

void Module::AddType(swig_type_info* type) {
  // Each type is kept once, in first-added order, which becomes the order of type_initial and
  // cast_initial in Record.
  if (std::find(types_.begin(), types_.end(), type) == types_.end()) types_.push_back(type);
}

void Module::NameType(swig_type_info* type, const char* nativeName) {
  // A type another module declared first keeps its names: there is one record.
  if (type->name == nullptr) {
    type->name = Keep(MangledName(nativeName));
    type->str = Keep(DisplayName(nativeName));
  }
  // Noted even when already named, so every module that declares the type checks it against the
  // table.
  NoteTypeName(type);
}

void Module::NameTypedef(swig_type_info* type, const char* typedefName) {
  VELORA_ASSERT(type->str != nullptr);  // the alternative follows the type's own name
  const std::string alternative = DisplayName(typedefName);
  const std::vector<std::string_view> known = Alternatives(type->str);
  if (std::ranges::find(known, alternative) != known.end()) return;
  // The typedef is appended after a '|', so "A" given typedef "B" becomes "A|B"; naming "B" again
  // leaves it as it is.
  type->str = Keep(std::string(type->str) + "|" + alternative);
}

detail::ClassData& Module::AddClass(swig_type_info* type, const char* scriptName, const char* nativeName) {
  NameType(type, nativeName);
  AddType(type);
  detail::ClassData& data = classes_.emplace_back();
  data.type = type;
  data.record.name = scriptName;
  return data;
}

void Module::AddCast(swig_type_info* base, swig_type_info* derived, swig_converter_func converter) {
  AddType(base);
  AddType(derived);
  // A base's list holds each derived type with its converter; Record puts the base itself in
  // front.
  casts_[base].push_back({derived, converter, nullptr, nullptr});
}

void Module::UseEvents() { usesEvents_ = true; }

Module& Module::Function(const char* name, lua_CFunction wrapper) {
  functions_.push_back({name, wrapper});
  return *this;
}

Module& Module::Variable(const char* name, lua_CFunction getter, lua_CFunction setter) {
  variables_.push_back({name, getter, setter});
  return *this;
}

Module& Module::AddConstant(swig_lua_const_info constant, swig_type_info* pointerType) {
  if (pointerType != nullptr) {
    AddType(pointerType);
    // ptype points at a stored slot holding the type, not at the type record itself.
    constant.ptype = &pointerTypes_.emplace_back(pointerType);
  }
  constants_.push_back(constant);
  return *this;
}

Module& Module::Integer(const char* name, int64_t value) {
  return AddConstant({SWIG_LUA_INT, Keep(name), value, 0, nullptr, nullptr}, nullptr);
}

void Module::EnumerationValue(const char* enumeration, const char* value, int64_t number) {
  std::string name(enumeration);
  name += '_';
  // For example "Color" and "Red" with 1 make the integer constant "Color_Red" = 1.
  name += value;
  Integer(name.c_str(), number);
}

Module& Module::Float(const char* name, double value) {
  return AddConstant({SWIG_LUA_FLOAT, Keep(name), 0, value, nullptr, nullptr}, nullptr);
}

Module& Module::String(const char* name, const char* value) {
  return AddConstant({SWIG_LUA_STRING, Keep(name), 0, 0, Keep(value), nullptr}, nullptr);
}

Module& Module::Character(const char* name, char value) {
  // Through unsigned char, so a char above 127 is stored as 128 to 255, not as a negative number.
  return AddConstant({SWIG_LUA_CHAR, Keep(name), static_cast<unsigned char>(value), 0, nullptr, nullptr}, nullptr);
}

swig_module_info* Module::Record() {
  // A second call returns the record as first built, without adding end markers again.
  if (recorded_) return &record_;
  recorded_ = true;
  // ILuaEvent is declared only when no module has given it a class record yet.
  if (usesEvents_ && TypeOf<EventFace>()->clientdata == nullptr) DeclareEventFace(*this);

  for (detail::ClassData& data : classes_) {
    // Each array ends in an all-null entry, its end marker.
    data.methods.push_back({nullptr, nullptr});
    data.attributes.push_back({nullptr, nullptr, nullptr});
    // A base is looked up by its own name, without the typedefs after it.
    for (swig_type_info* base : data.baseTypes) data.baseNames.push_back(Keep(std::string(Alternatives(base->str)[0])));
    data.baseNames.push_back(nullptr);
    data.bases.assign(data.baseNames.size(), nullptr);
    data.lateBases.push_back({nullptr, nullptr, nullptr, nullptr});
    // record.type needs the address of a type pointer, so the pointer is held in the class data.
    data.typeHolder = data.type;
    data.record.type = &data.typeHolder;
    data.record.constructor = data.constructor;
    data.record.destructor = data.destructor;
    data.record.methods = data.methods.data();
    data.record.attributes = data.attributes.data();
    data.record.bases = data.bases.data();
    data.record.base_names = data.baseNames.data();
    data.record.swigTypeSlot = data.slot;
    data.record.late_bases = data.lateBases.data();
    // The first module to record a class gives the type its class record; later modules leave it.
    if (data.type->clientdata == nullptr) data.type->clientdata = &data.record;
    classRecords_.push_back(&data.record);
  }
  classRecords_.push_back(nullptr);
  for (swig_type_info* type : types_) {
    std::vector<swig_cast_info>& list = casts_[type];
    // A base with one derived type ends up as {base, derived, end marker}.
    list.insert(list.begin(), {type, nullptr, nullptr, nullptr});
    list.push_back({nullptr, nullptr, nullptr, nullptr});
    typeInitial_.push_back(type);
    castInitial_.push_back(list.data());
  }
  // One null slot per type, in the same count as size.
  typeArray_.assign(types_.size(), nullptr);
  record_.types = typeArray_.data();
  record_.size = types_.size();
  record_.type_initial = typeInitial_.data();
  record_.cast_initial = castInitial_.data();
  record_.name = name_;
  functions_.push_back({nullptr, nullptr});
  variables_.push_back({nullptr, nullptr, nullptr});
  constants_.push_back({SWIG_LUA_END, nullptr, 0, 0, nullptr, nullptr});
  record_.functions = functions_.data();
  record_.variables = variables_.data();
  record_.constants = constants_.data();
  record_.classes = classRecords_.data();
  return &record_;
}

std::vector<std::string> TypeNameCollisions() {
  TypeNames& names = AllTypeNames();
  std::lock_guard<std::mutex> lock(names.mutex);
  // A copy, taken under the lock.
  return names.collisions;
}

}  // namespace velora::swig
