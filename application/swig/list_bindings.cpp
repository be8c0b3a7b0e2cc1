#include "application/swig/list_bindings.h"

#include "application/app/application.h"
#include "application/pages/dialog_item.h"
#include "application/swig/generator_binding.h"
#include "platform/nuvex/list_control.h"
#include "platform/nuvex/movie.h"

namespace Velora::bindings {
namespace {

using Generator = nuvex::LibraryGenerator<DialogItem>;
using velora::swig::Function;
using velora::swig::Reference;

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
  GeneratorBinding<DialogItem>::Declare(module, "DialogItem", "Velora::DialogItem");
}

}  // namespace Velora::bindings
