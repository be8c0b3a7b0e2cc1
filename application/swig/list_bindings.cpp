#include "application/swig/list_bindings.h"

#include "application/app/application.h"
#include "application/pages/dialog_item.h"
#include "platform/nuvex/component.h"
#include "platform/nuvex/library_manager.h"
#include "platform/nuvex/list_control.h"
#include "platform/nuvex/movie.h"
#include "platform/nuvex/sequential_generator.h"
#include "swig/lists/generator_binding.h"
#include "swig/nuvex/gles_text_class.h"

namespace Velora::bindings {
namespace {

using nuvex::ListControl;
using velora::swig::Function;
using velora::swig::Method;
using velora::swig::Reference;

// A list goes with the clip that made it, while a script may keep it in a
// global: any use after that is a Lua error rather than a read of freed memory.
template <lua_CFunction Wrapper>
int OnLiveList(lua_State* L) {
  const ListControl* list = velora::swig::ToObject<ListControl>(L, 1);
  if (list != nullptr && !nuvex::Asset::IsAlive(list)) return luaL_error(L, "The list has been destroyed");
  return Wrapper(L);
}

// Any library generator, of whatever element type, serves the list until
// another replaces it or it goes; nil takes the generator away.
void SetGenerator(ListControl& list, nuvex::ILibraryGenerator* generator) {
  Application* application = Application::TryInstance();
  // Every library generator is also the engine's generator and item generator.
  list.SetGenerator(dynamic_cast<nuvex::IGenerator*>(generator),
                    dynamic_cast<nuvex::IItemGenerator*>(generator),
                    application == nullptr ? nullptr : &application->GetStage(),
                    generator == nullptr ? nullptr : generator->GetItemLibrary());
}

// The library of the page or dialog whose clip made the list, which the
// main movie reaches through its library manager: the list's own rows come
// from there. The main movie itself may have no library at all.
nuvex::Library* ListLibrary(const ListControl& list) {
  nuvex::Movie* movie = list.GetMovie();
  if (movie == nullptr) return nullptr;
  for (const nuvex::Asset* asset = list.GetParent(); asset != nullptr; asset = asset->GetParent()) {
    const auto* component = dynamic_cast<const nuvex::Component*>(asset);
    if (const nuvex::ComponentClip* clip = component == nullptr ? nullptr : component->GetComponentClip()) {
      return movie->GetLibraryManager().GetLibrary(clip->GetLibraryName());
    }
  }
  return movie->GetLibrary();
}

// A sequential generator (a conversation's, say) fills the list from its
// first row outward instead; nil takes any generator away. The generator
// tells the list when it goes first.
void SetSequentialGenerator(ListControl& list, nuvex::ISequentialGenerator* generator) {
  Application* application = Application::TryInstance();
  list.SetSequentialGenerator(
      generator, application == nullptr ? nullptr : &application->GetStage(), ListLibrary(list));
}

nuvex::Movie* MovieOf(ListControl& list) { return list.GetMovie(); }

}  // namespace

void DeclareListClasses(velora::swig::Module& module) {
  module.Class<nuvex::Movie>("Movie", "nuvex::Movie").Slot(&nuvex::Movie::s_pvSwigType);
  module.Class<nuvex::Group>("Group", "nuvex::Group").Slot(&nuvex::Group::s_pvSwigType);
  module.Class<nuvex::Component>("Component", "nuvex::Component").Slot(&nuvex::Component::s_pvSwigType);
  module.Class<nuvex::IListItem>("IListItem", "nuvex::IListItem").Slot(&nuvex::IListItem::s_pvSwigType);
  // What nuvex.NewText answers, for the modules that measure text.
  DeclareGLESText(module);
  // No script class: lists take every sequential generator through it.
  module.Type<nuvex::ISequentialGenerator>("nuvex::ISequentialItemGenerator");
  module.Class<ListControl>("ListControl", "nuvex::ListControl")
      .Base<nuvex::Component>()
      .Slot(&ListControl::s_pvSwigType)
      .Method("GetRows", OnLiveList<Method<&ListControl::GetRows>>)
      .Method("GetFirst", OnLiveList<Method<&ListControl::GetFirst>>)
      .Method("SetFirst", OnLiveList<Method<&ListControl::SetFirst>>)
      .Method("GetSelectedIndex", OnLiveList<Method<&ListControl::GetSelectedIndex>>)
      .Method("SetSelectedIndex", OnLiveList<Method<&ListControl::SetSelectedIndex>>)
      .Method("SetGenerator", OnLiveList<Function<&SetGenerator>>)
      .Method("SetSequentialGenerator", OnLiveList<Function<&SetSequentialGenerator>>)
      .Method("GetMovie", OnLiveList<Function<&MovieOf, Reference>>);
  GeneratorBinding<DialogItem>::Declare(module, "DialogItem", "Velora::DialogItem");
}

}  // namespace Velora::bindings
