#include "application/swig/list_bindings.h"

#include "application/app/application.h"
#include "application/pages/dialog_item.h"
#include "application/swig/generator_binding.h"
#include "platform/nuvex/list_control.h"
#include "platform/nuvex/movie.h"

namespace Velora::bindings {
namespace {

using velora::swig::Function;
using velora::swig::Reference;

// Any library generator, of whatever element type, serves the list until
// another replaces it or it goes; nil takes the generator away.
void SetGenerator(nuvex::ListControl& list, nuvex::ILibraryGenerator* generator) {
  Application* application = Application::TryInstance();
  // Every library generator is also the engine's generator and item generator.
  list.SetGenerator(dynamic_cast<nuvex::IGenerator*>(generator),
                    dynamic_cast<nuvex::IItemGenerator*>(generator),
                    application == nullptr ? nullptr : &application->GetStage(),
                    generator == nullptr ? nullptr : generator->GetItemLibrary());
}

nuvex::Movie* MovieOf(nuvex::ListControl& list) { return list.GetMovie(); }

}  // namespace

void DeclareListClasses(velora::swig::Module& module) {
  module.Class<nuvex::Movie>("Movie", "nuvex::Movie").Slot(&nuvex::Movie::s_pvSwigType);
  module.Class<nuvex::Group>("Group", "nuvex::Group").Slot(&nuvex::Group::s_pvSwigType);
  module.Class<nuvex::Component>("Component", "nuvex::Component").Slot(&nuvex::Component::s_pvSwigType);
  module.Class<nuvex::IListItem>("IListItem", "nuvex::IListItem").Slot(&nuvex::IListItem::s_pvSwigType);
  module.Class<nuvex::ListControl>("ListControl", "nuvex::ListControl")
      .Base<nuvex::Component>()
      .Slot(&nuvex::ListControl::s_pvSwigType)
      .Method<&nuvex::ListControl::GetRows>("GetRows")
      .Method<&nuvex::ListControl::GetFirst>("GetFirst")
      .Method<&nuvex::ListControl::SetFirst>("SetFirst")
      .Method<&nuvex::ListControl::GetSelectedIndex>("GetSelectedIndex")
      .Method<&nuvex::ListControl::SetSelectedIndex>("SetSelectedIndex")
      .Method("SetGenerator", Function<&SetGenerator>)
      .Method("GetMovie", Function<&MovieOf, Reference>);
  GeneratorBinding<DialogItem>::Declare(module, "DialogItem", "Velora::DialogItem");
}

}  // namespace Velora::bindings
