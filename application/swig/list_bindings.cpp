#include "application/swig/list_bindings.h"

#include <exception>
#include <string>

#include "application/app/application.h"
#include "application/pages/dialog_item.h"
#include "foundation/lists/library_generator.h"
#include "foundation/lua/lua_values.h"
#include "platform/nuvex/list_control.h"
#include "platform/nuvex/movie.h"

namespace Velora::bindings {
namespace {

using Generator = nuvex::LibraryGenerator<DialogItem>;
using GeneratorBase = nuvex::ItemGeneratorBase<DialogItem>;
using velora::swig::Function;
using velora::swig::Owned;
using velora::swig::Reference;

GeneratorBase& Self(lua_State* L) {
  GeneratorBase* self = velora::swig::ToObject<GeneratorBase>(L, 1);
  if (self == nullptr) velora::swig::InvalidArgument(L, 1);
  return *self;
}

// The element behind a row, which lives in the generator's collection. A row
// may be gone by the time a script asks (a tap on a row being released), so
// a missing element is a Lua error with the generator's text in the calling
// script, not an error of the program.
template <class Find>
int PushElement(lua_State* L, Find find) {
  std::string error;
  DialogItem* element = nullptr;
  try {
    element = &find();
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (element == nullptr) return luaL_error(L, "%s", error.c_str());
  velora::swig::PushDependent(L, element);
  return 1;
}

int GetData(lua_State* L) {
  GeneratorBase& self = Self(L);
  const int32_t index = zentrix::ToInt32(L, 2);
  return PushElement(L, [&]() -> DialogItem& { return self.GetData(index); });
}

// Rows reach scripts as IListItem objects; the generator takes their asset.
int GetDataForItem(lua_State* L) {
  GeneratorBase& self = Self(L);
  nuvex::IListItem* row = velora::swig::ToObject<nuvex::IListItem>(L, 2);
  if (row == nullptr) velora::swig::InvalidArgument(L, 2);
  return PushElement(L, [&]() -> DialogItem& { return self.GetDataForItem(&row->GetAsset()); });
}

boost::intrusive_ptr<ICollection<DialogItem>> GetCollection(GeneratorBase& generator) {
  return generator.GetCollection();
}
void SetCollection(GeneratorBase& generator, ICollection<DialogItem>* collection) {
  generator.SetCollection(collection);
}

Generator* NewGenerator(ICollection<DialogItem>* collection, nuvex::Movie* movie, Velora::string library,
                        int32_t character) {
  auto* generator = new Generator(nullptr, movie, library.view(), character);
  generator->SetCollection(collection);
  return generator;
}

// The generator serves the list until another replaces it or it goes.
void SetGenerator(nuvex::ListControl& list, Generator* generator) {
  Application* application = Application::TryInstance();
  list.SetGenerator(generator,
                    generator,
                    application == nullptr ? nullptr : &application->GetStage(),
                    generator == nullptr ? nullptr : generator->GetItemLibrary());
}

nuvex::Movie* MovieOf(nuvex::ListControl& list) { return list.GetMovie(); }

}  // namespace

void DeclareListClasses(velora::swig::Module& module) {
  module.Class<nuvex::Movie>("Movie", "nuvex::Movie");
  module.Class<nuvex::IListItem>("IListItem", "nuvex::IListItem").Slot(&nuvex::IListItem::s_pvSwigType);
  module.Class<nuvex::ListControl>("ListControl", "nuvex::ListControl")
      .Slot(&nuvex::ListControl::s_pvSwigType)
      .Method<&nuvex::ListControl::GetRows>("GetRows")
      .Method<&nuvex::ListControl::GetFirst>("GetFirst")
      .Method<&nuvex::ListControl::SetFirst>("SetFirst")
      .Method<&nuvex::ListControl::GetSelectedIndex>("GetSelectedIndex")
      .Method<&nuvex::ListControl::SetSelectedIndex>("SetSelectedIndex")
      .Method("SetGenerator", Function<&SetGenerator>)
      .Method("GetMovie", Function<&MovieOf, Reference>);
  Generator::s_elementSwigType = velora::swig::TypeOf<DialogItem>();
  module.Class<GeneratorBase>("ItemGeneratorBaseDialogItem", "nuvex::ItemGeneratorBase<Velora::DialogItem >")
      .Method("GetData", GetData)
      .Method("GetDataForItem", GetDataForItem)
      .Method("GetCollectionSwig", Function<&GetCollection>)
      .Method("SetCollectionSwig", Function<&SetCollection>)
      .Attribute("Collection", Function<&GetCollection>, Function<&SetCollection>)
      .Event<&GeneratorBase::ItemCreated>("OnItemCreated")
      .Event<&GeneratorBase::ItemDestroyed>("OnItemDestroyed")
      .Event<&GeneratorBase::HeaderCreated>("OnHeaderCreated")
      .Event<&GeneratorBase::HeaderDestroyed>("OnHeaderDestroyed")
      .Event<&GeneratorBase::FooterCreated>("OnFooterCreated")
      .Event<&GeneratorBase::FooterDestroyed>("OnFooterDestroyed")
      .Event<&GeneratorBase::SelectionChanged>("OnSelectionChanged");
  module.Class<Generator>("LibraryGeneratorDialogItem", "nuvex::LibraryGenerator<Velora::DialogItem >")
      .Base<GeneratorBase>()
      .Constructor(Function<&NewGenerator, Owned>);
}

}  // namespace Velora::bindings
