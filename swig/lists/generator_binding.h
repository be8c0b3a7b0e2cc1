// The script classes of the list generators over one element type:
// "ItemGeneratorBase" and "LibraryGenerator" followed by the element's script
// name, the latter built by scripts over a collection, a movie and a library
// character.
#pragma once

#include <exception>
#include <string>
#include <type_traits>

#include "foundation/lists/item_generator_base.h"
#include "foundation/lists/library_generator.h"
#include "foundation/lua/lua_values.h"
#include "platform/nuvex/list_control.h"
#include "platform/nuvex/movie.h"
#include "swig/runtime/binding_module.h"

namespace Velora::bindings {

template <class T>
class GeneratorBinding {
 public:
  using Generator = nuvex::LibraryGenerator<T>;
  using Base = nuvex::ItemGeneratorBase<T>;

  static void Declare(velora::swig::Module& module, const std::string& item, const std::string& nativeItem) {
    DeclareAs(module, "ItemGeneratorBase" + item, "LibraryGenerator" + item, nativeItem);
  }

  // The same under script names the module chooses for the two classes.
  static void DeclareAs(velora::swig::Module& module, const std::string& generator, const std::string& library,
                        const std::string& nativeItem) {
    using velora::swig::Function;
    Generator::s_elementSwigType = velora::swig::TypeOf<T>();
    // No script class: lists take every library generator through it.
    module.Type<nuvex::ILibraryGenerator>("nuvex::ILibraryGenerator");
    module.Class<Base>(module.Keep(generator), module.Keep("nuvex::ItemGeneratorBase<" + nativeItem + " >"))
        .Method("GetData", GetData)
        .Method("GetDataForItem", GetDataForItem)
        .Method("GetCollectionSwig", Function<&GetCollection>)
        .Method("SetCollectionSwig", Function<&SetCollection>)
        .Attribute("Collection", Function<&GetCollection>, Function<&SetCollection>)
        .template Event<&Base::ItemCreated>("OnItemCreated")
        .template Event<&Base::ItemDestroyed>("OnItemDestroyed")
        .template Event<&Base::HeaderCreated>("OnHeaderCreated")
        .template Event<&Base::HeaderDestroyed>("OnHeaderDestroyed")
        .template Event<&Base::FooterCreated>("OnFooterCreated")
        .template Event<&Base::FooterDestroyed>("OnFooterDestroyed")
        .template Event<&Base::SelectionChanged>("OnSelectionChanged");
    module.Class<Generator>(module.Keep(library), module.Keep("nuvex::LibraryGenerator<" + nativeItem + " >"))
        .template Base<Base>()
        .template Ancestor<nuvex::ILibraryGenerator>()
        .Constructor(Function<&NewGenerator, velora::swig::Owned>);
  }

  // The wrappers' native sides; public so that the wrapper templates reach them.
  static Base& Self(lua_State* L) {
    Base* self = velora::swig::ToObject<Base>(L, 1);
    if (self == nullptr) velora::swig::InvalidArgument(L, 1);
    return *self;
  }

  // The element behind a row, which lives in the generator's collection. A
  // row may be gone by the time a script asks (a tap on a row being
  // released), so a missing element is a Lua error with the generator's text
  // in the calling script, not an error of the program.
  template <class Find>
  static int PushElement(lua_State* L, Find find) {
    std::string error;
    T* element = nullptr;
    try {
      element = &find();
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (element == nullptr) return luaL_error(L, "%s", error.c_str());
    // A counted or shared element may leave its collection while a script holds it.
    if constexpr (std::is_base_of_v<RefCounted, T>) {
      velora::swig::PushCountedDependent(L, element);
    } else if constexpr (velora::swig::SharedFromThis<T>) {
      velora::swig::PushSharedDependent(L, element);
    } else {
      velora::swig::PushDependent(L, element);
    }
    return 1;
  }

  static int GetData(lua_State* L) {
    Base& self = Self(L);
    const int32_t index = zentrix::ToInt32(L, 2);
    return PushElement(L, [&]() -> T& { return self.GetData(index); });
  }

  // Rows reach scripts as IListItem objects; the generator takes their asset.
  static int GetDataForItem(lua_State* L) {
    Base& self = Self(L);
    nuvex::IListItem* row = velora::swig::ToObject<nuvex::IListItem>(L, 2);
    if (row == nullptr) velora::swig::InvalidArgument(L, 2);
    return PushElement(L, [&]() -> T& { return self.GetDataForItem(&row->GetAsset()); });
  }

  static boost::intrusive_ptr<ICollection<T>> GetCollection(Base& generator) { return generator.GetCollection(); }
  static void SetCollection(Base& generator, ICollection<T>* collection) { generator.SetCollection(collection); }

  static Generator* NewGenerator(ICollection<T>* collection, nuvex::Movie* movie, Velora::string library,
                                 int32_t character) {
    auto* generator = new Generator(nullptr, movie, library.view(), character);
    generator->SetCollection(collection);
    return generator;
  }
};

}  // namespace Velora::bindings
