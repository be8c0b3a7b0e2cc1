// A binding module described as tables: its classes (bases, constructor,
// methods, attributes, events, static functions), free functions,
// enumerations and constants. Every wrapper comes from the templates of
// binding_wrappers.h, so a method is one line:
//
//   velora::swig::Module& TimeModule() {
//     static velora::swig::Module module = [] {
//       velora::swig::Module m("time_svc");
//       m.Class<Time>("Time", "Velora::Services::Time").Constructor<>().Method<&Time::GetYear>("GetYear");
//       return m; }();
//     return module; }
//
// A module lives for the whole process: Lua states keep pointers into it.
#pragma once

#include <deque>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "swig/runtime/binding_wrappers.h"

namespace velora::swig {

class Module;

namespace detail {

struct ClassData {
  swig_type_info* type = nullptr;
  swig_type_info* typeHolder = nullptr;  // what the class record's type field points at
  lua_CFunction constructor = nullptr;
  void (*destructor)(void*) = nullptr;
  std::vector<swig_lua_method> methods;
  std::vector<swig_lua_attribute> attributes;
  std::vector<swig_type_info*> baseTypes;
  std::vector<const char*> baseNames;
  std::vector<swig_lua_class*> bases;
  std::vector<swig_lua_late_base> lateBases;
  swig_type_info** slot = nullptr;
  swig_lua_class record{};
};

}  // namespace detail

template <class T>
class ClassBuilder {
 public:
  ClassBuilder(Module& module, detail::ClassData& data) : module_(module), data_(data) {}

  template <class... A>
  ClassBuilder& Constructor() {
    data_.constructor = Construct<T, A...>;
    return *this;
  }
  // An overload dispatcher.
  ClassBuilder& Constructor(lua_CFunction wrapper) {
    data_.constructor = wrapper;
    return *this;
  }
  template <auto Member, class Kind = ByType>
  ClassBuilder& Method(const char* name) {
    return Method(name, swig::Method<Member, Kind>);
  }
  ClassBuilder& Method(const char* name, lua_CFunction wrapper);

  // Read-only without a setter.
  template <auto Getter, auto Setter = nullptr>
  ClassBuilder& Attribute(const char* name) {
    if constexpr (std::is_null_pointer_v<decltype(Setter)>) {
      return Attribute(name, swig::Method<Getter>, SWIG_Lua_set_immutable);
    } else {
      SetterName<Setter>::name = SetterText(name);
      return Attribute(name, swig::Method<Getter>, SetterWrapper<Setter>);
    }
  }
  ClassBuilder& Attribute(const char* name, lua_CFunction getter, lua_CFunction setter);
  // An event member: a read-only attribute answering the event's script face;
  // Dependent when the face must keep its owner's script object alive.
  template <auto Field, class Kind = ByType>
  ClassBuilder& Event(const char* name);

  // A global named by the class, an underscore and the name.
  template <auto F, class Kind = ByType>
  ClassBuilder& Static(const char* name);

  template <class B>
  ClassBuilder& Base() {
    AddCast<B>();
    data_.baseTypes.push_back(TypeOf<B>());
    return *this;
  }
  // A base that another module declares: named here too, so that the base
  // links when that module was opened first and is passed over otherwise.
  template <class B>
  ClassBuilder& Base(const char* nativeName);
  // A base that another module may declare under that script name: where it
  // is open in a state before this module, objects of this class convert to
  // it and answer its members in that state; elsewhere it is passed over.
  template <class B>
  ClassBuilder& LateBase(const char* scriptName) {
    data_.lateBases.push_back({scriptName, TypeOf<T>(), TypeOf<B>(), Upcast<T, B>});
    return *this;
  }
  // A base of a base: objects convert to it too, but it is no direct base.
  template <class A>
  ClassBuilder& Ancestor() {
    AddCast<A>();
    return *this;
  }
  // The native class's s_pvSwigType slot, filled when the module opens.
  ClassBuilder& Slot(swig_type_info** slot) {
    data_.slot = slot;
    return *this;
  }

 private:
  template <class B>
  void AddCast();
  const char* SetterText(const char* attribute);

  Module& module_;
  detail::ClassData& data_;
};

class Module {
 public:
  explicit Module(const char* name);
  Module(Module&&) = default;
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // nativeName is the qualified native type ("Velora::SimpleCollection<zentrix::XmlNode >").
  template <class T>
  ClassBuilder<T> Class(const char* scriptName, const char* nativeName) {
    detail::ClassData& data = AddClass(TypeOf<T>(), scriptName, nativeName);
    if constexpr (std::is_destructible_v<T>) data.destructor = Delete<T>;
    return ClassBuilder<T>(*this, data);
  }

  // A native type whose objects scripts get without a script class: they
  // serve only as arguments, and swig_type names them.
  template <class T>
  Module& Type(const char* nativeName) {
    NameType(TypeOf<T>(), nativeName);
    AddType(TypeOf<T>());
    return *this;
  }

  // A typedef the native declarations also give T, which a module has named:
  // swig_type answers it after the type's own name and a "|"
  // ("unsigned __int64 *|Velora::Services::HTTP::RequestID *").
  template <class T>
  Module& Typedef(const char* typedefName) {
    NameTypedef(TypeOf<T>(), typedefName);
    return *this;
  }

  template <auto F, class Kind = ByType>
  Module& Function(const char* name) {
    return Function(name, swig::Function<F, Kind>);
  }
  Module& Function(const char* name, lua_CFunction wrapper);

  // A global variable; read-only without a setter.
  template <auto Getter, auto Setter = nullptr>
  Module& Variable(const char* name) {
    if constexpr (std::is_null_pointer_v<decltype(Setter)>) {
      return Variable(name, swig::Function<Getter>, SWIG_Lua_set_immutable);
    } else {
      return Variable(name, swig::Function<Getter>, swig::Function<Setter>);
    }
  }
  Module& Variable(const char* name, lua_CFunction getter, lua_CFunction setter);

  // Values appear as "Enumeration_Value" integers; the enumeration itself is
  // a class without members.
  template <class E>
  Module& Enumeration(const char* scriptName, const char* nativeName,
                      std::initializer_list<std::pair<const char*, E>> values) {
    return Enumeration(
        scriptName, nativeName, std::span<const std::pair<const char*, E>>(values.begin(), values.size()));
  }
  // The same from a table that lives elsewhere.
  template <class E>
  Module& Enumeration(const char* scriptName, const char* nativeName,
                      std::span<const std::pair<const char*, E>> values) {
    AddClass(TypeOf<E>(), scriptName, nativeName);
    for (const auto& [value, number] : values) EnumerationValue(scriptName, value, static_cast<int64_t>(number));
    return *this;
  }

  Module& Integer(const char* name, int64_t value);
  // The integer "Enumeration_Value".
  void EnumerationValue(const char* enumeration, const char* value, int64_t number);
  Module& Float(const char* name, double value);
  Module& String(const char* name, const char* value);
  Module& Character(const char* name, char value);
  template <class T>
  Module& Pointer(const char* name, T* value) {
    return AddConstant({SWIG_LUA_POINTER, Keep(name), 0, 0, value, nullptr}, TypeOf<T>());
  }

  // The records, made on the first call; the module is complete by then.
  swig_module_info* Record();
  // The module's open function: its names become globals of L.
  int Open(lua_State* L) { return SWIG_Lua_OpenModule(L, Record()); }

  // Used by the class builders.
  const char* Keep(std::string text);
  // Gives a type its mangled and display names unless a module named it first.
  void NameType(swig_type_info* type, const char* nativeName);
  // Adds a typedef's alternative to the type's display name, once.
  void NameTypedef(swig_type_info* type, const char* typedefName);
  void AddCast(swig_type_info* base, swig_type_info* derived, swig_converter_func converter);
  void UseEvents();

 private:
  detail::ClassData& AddClass(swig_type_info* type, const char* scriptName, const char* nativeName);
  Module& AddConstant(swig_lua_const_info constant, swig_type_info* pointerType);
  void AddType(swig_type_info* type);

  const char* name_;
  std::deque<std::string> texts_;
  std::deque<detail::ClassData> classes_;
  std::vector<swig_type_info*> types_;
  std::map<swig_type_info*, std::vector<swig_cast_info>> casts_;
  std::deque<swig_type_info*> pointerTypes_;
  std::vector<swig_lua_method> functions_;
  std::vector<swig_lua_var_info> variables_;
  std::vector<swig_lua_const_info> constants_;
  bool usesEvents_ = false;
  // Filled by Record().
  std::vector<swig_type_info*> typeInitial_;
  std::vector<swig_cast_info*> castInitial_;
  std::vector<swig_type_info*> typeArray_;
  std::vector<swig_lua_class*> classRecords_;
  swig_module_info record_{};
  bool recorded_ = false;
};

template <class T>
ClassBuilder<T>& ClassBuilder<T>::Method(const char* name, lua_CFunction wrapper) {
  data_.methods.push_back({name, wrapper});
  return *this;
}

template <class T>
ClassBuilder<T>& ClassBuilder<T>::Attribute(const char* name, lua_CFunction getter, lua_CFunction setter) {
  data_.attributes.push_back({name, getter, setter});
  return *this;
}

template <class T>
template <auto Field, class Kind>
ClassBuilder<T>& ClassBuilder<T>::Event(const char* name) {
  module_.UseEvents();
  return Attribute(name, FieldGetter<Field, Kind>, SWIG_Lua_set_immutable);
}

template <class T>
template <auto F, class Kind>
ClassBuilder<T>& ClassBuilder<T>::Static(const char* name) {
  module_.Function(module_.Keep(std::string(data_.record.name) + "_" + name), swig::Function<F, Kind>);
  return *this;
}

template <class T>
template <class B>
ClassBuilder<T>& ClassBuilder<T>::Base(const char* nativeName) {
  module_.NameType(TypeOf<B>(), nativeName);
  return Base<B>();
}

template <class T>
template <class B>
void ClassBuilder<T>::AddCast() {
  module_.AddCast(TypeOf<B>(), TypeOf<T>(), Upcast<T, B>);
}

template <class T>
const char* ClassBuilder<T>::SetterText(const char* attribute) {
  return module_.Keep(std::string(data_.record.name) + "_" + attribute + "_set");
}

// The display names of native types that two different native types were
// declared under (each a fault of a module: their objects would pass for one
// another); empty when every name is one type's.
std::vector<std::string> TypeNameCollisions();

}  // namespace velora::swig
