/*
 * Describes the Lua module favorites_svc once and opens it for each state. Each favourite field
 * becomes a getter/setter attribute, and the abstract loader exposes a Load taking one to three
 * arguments plus the staleness check. The Opera loader adds a constructor, and favourite lists are
 * declared as collections, generators and a list class. The description is built on first use in a
 * function-local static.
 */
#include "services/internet/favorites/swig/favorites_script_module.h"

#include <type_traits>
#include <utility>

#include "services/common/out_param_class.h"
#include "services/internet/favorites/opera_favorite_loader.h"
#include "swig/lists/collection_binding.h"
#include "swig/lists/generator_binding.h"
#include "swig/runtime/binding_module.h"

namespace {

using namespace Velora::Services::WebFavorites;
using velora::swig::Case;
using velora::swig::Function;

// Shared by the class, collection and generator bindings, so they all name the same native type.
constexpr char kNativeFavorite[] = "Velora::Services::WebFavorites::WebFavorite";

// Script calls with fewer arguments fill the rest: folders kept and -1, which ReadHotlist reads as
// no limit.
boost::intrusive_ptr<WebFavoriteList> LoadAll(WebFavoriteLoader& loader) { return loader.Load(false, -1); }
boost::intrusive_ptr<WebFavoriteList> LoadSkipping(WebFavoriteLoader& loader, bool skipFolders) {
  return loader.Load(skipFolders, -1);
}
boost::intrusive_ptr<WebFavoriteList> LoadAtMost(WebFavoriteLoader& loader, bool skipFolders, int32_t maximum) {
  return loader.Load(skipFolders, maximum);
}

OperaFavoriteLoader* NewLoader(const Velora::string& path) { return new OperaFavoriteLoader(path); }

// Value is the field's type without const or reference, so Get returns a copy and Set moves the
// new value in.
template <auto Field>
struct FavoriteField {
  using Value = std::remove_cvref_t<decltype(std::declval<WebFavorite&>().*Field)>;
  static Value Get(WebFavorite& favorite) { return favorite.*Field; }
  static void Set(WebFavorite& favorite, Value value) { favorite.*Field = std::move(value); }
};

template <auto Field>
void Attribute(velora::swig::ClassBuilder<WebFavorite>& favorite, const char* name) {
  favorite.Attribute(name, Function<&FavoriteField<Field>::Get>, Function<&FavoriteField<Field>::Set>);
}

void DeclareFavorite(velora::swig::Module& m) {
  auto favorite = m.Class<WebFavorite>("WebFavorite", kNativeFavorite);
  Attribute<&WebFavorite::Id>(favorite, "Id");
  Attribute<&WebFavorite::Name>(favorite, "Name");
  Attribute<&WebFavorite::Created>(favorite, "Created");
  Attribute<&WebFavorite::Url>(favorite, "Url");
}

void DeclareLoaders(velora::swig::Module& m) {
  m.Class<WebFavoriteLoader>("WebFavoriteLoader", "Velora::Services::WebFavorites::WebFavoriteLoader")
      .Method("Load",
              velora::swig::Overload<"WebFavoriteLoader_Load",
                                     Case<1, Function<&LoadAll>>,
                                     Case<2, Function<&LoadSkipping>>,
                                     Case<3, Function<&LoadAtMost>>>)
      .Method<&WebFavoriteLoader::IsDataStaleSinceLoad>("IsDataStaleSinceLoad");
  // Only this concrete loader has a constructor; scripts reach Load and IsDataStaleSinceLoad
  // through the declared base.
  m.Class<OperaFavoriteLoader>("OperaFavoriteLoader", "Velora::Services::WebFavorites::OperaFavoriteLoader")
      .Base<WebFavoriteLoader>()
      .Constructor(Function<&NewLoader, velora::swig::Owned>);
}

velora::swig::Module& FavoritesModule() {
  static velora::swig::Module module = [] {
    velora::swig::Module m("favorites_svc");
    DeclareOutParamBool(m);
    DeclareFavorite(m);
    DeclareLoaders(m);
    Velora::bindings::DeclareCollection<WebFavorite>(m, "WebFavorite", kNativeFavorite);
    Velora::bindings::GeneratorBinding<WebFavorite>::Declare(m, "WebFavorite", kNativeFavorite);
    // Its items, too, keep the list alive: a favourite read from a list
    // the script then drops must not point into a freed list.
    m.Class<WebFavoriteList>("SimpleCollectionWebFavorite",
                             "Velora::SimpleCollection< Velora::Services::WebFavorites::WebFavorite >")
        .Base<Velora::ICollection<WebFavorite>>()
        .Constructor<>()
        .Method<&WebFavoriteList::AddItem>("AddItem");
    return m;
  }();
  return module;
}

}  // namespace

// Every Lua state that opens the module gets it from the one shared description.
int luaopen_favorites_svc(lua_State* L) { return FavoritesModule().Open(L); }
