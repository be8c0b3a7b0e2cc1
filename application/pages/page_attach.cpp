// Putting a page's components on the screen: each is a new engine component
// in a dock of the main movie, clipped to its character from the referenced
// movie's library.
#include <stdexcept>
#include <string_view>

#include "application/pages/page.h"
#include "platform/nuvex/library.h"

namespace Velora {
namespace {

// Pages and dialogs that share a movie share its one registration with the
// dock movie, so the movie stays while another component of any dock shows
// one of its characters: taking it away would destroy the movie under that
// component's request, which is still published to it.
bool ShownByAnother(const nuvex::Asset& parent, const nuvex::Component& leaving, const nuvex::Library& library) {
  for (const nuvex::Asset* child : parent.GetChildren()) {
    const auto* other = dynamic_cast<const nuvex::Component*>(child);
    if (other != nullptr && other != &leaving && other->GetComponentClip() != nullptr &&
        other->GetComponentClip()->GetLibraryName() == library.GetName()) {
      return true;
    }
    if (ShownByAnother(*child, leaving, library)) return true;
  }
  return false;
}

}  // namespace

nuvex::Component* Page::Attach(const Velora::string& name, nuvex::Asset& parent) {
  ComponentReference* reference = ComponentExists(name);
  if (reference == nullptr || reference->GetAttached() != nullptr) return nullptr;
  reference->SetAttached(std::make_unique<nuvex::Component>());
  nuvex::Component* component = reference->GetAttached();
  if (!AttachComponent(*reference, *component, parent, true, nullptr)) {
    reference->SetAttached(nullptr);
    return nullptr;
  }
  return component;
}

bool Page::Detach(const Velora::string& name, nuvex::Asset& parent) {
  ComponentReference* reference = ComponentExists(name);
  if (reference == nullptr || reference->GetAttached() == nullptr) return false;
  DetachComponent(*reference, *reference->GetAttached(), parent, nullptr);
  reference->SetAttached(nullptr);
  return true;
}

bool Page::AttachComponent(ComponentReference& reference, nuvex::Component& component, nuvex::Asset& dock, bool append,
                           ScriptInstance* instance) {
  nuvex::Movie* movie = dock.GetMovie();
  if (movie == nullptr) return false;
  nuvex::Library* library = reference.Attach(*movie);
  if (instance != nullptr && library != nullptr) instance->PublishTo(library->GetMovie());
  component.SetSmartComponent(reference.IsSmartComponent());
  dock.Attach(component, append);
  const std::u16string_view libraryName = library != nullptr ? std::u16string_view(library->GetName()) : u"";
  if (!component.SetComponentClipCharacter(libraryName, reference.GetComponent().view())) {
    throw std::runtime_error("Page::Attach could not set the GizmoRoot character on the root component");
  }
  movie->UpdateReset();
  return true;
}

void Page::DetachComponent(ComponentReference& reference, nuvex::Component& component, nuvex::Asset& dock,
                           ScriptInstance* instance) {
  nuvex::Movie* movie = dock.GetMovie();
  zentrix::URL url = reference.GetUrl();
  const Velora::string path = url.ToString(zentrix::URL::kNoScheme | zentrix::URL::kNoQuery);
  nuvex::Library* library = movie != nullptr ? movie->GetLibraryManager().GetLibrary(path.view()) : nullptr;
  if (instance != nullptr && library != nullptr) instance->WithdrawFrom(library->GetMovie());
  const bool shared = library != nullptr && ShownByAnother(movie->GetRoot(), component, *library);
  component.Detach();
  if (movie != nullptr && !shared) movie->GetLibraryManager().RemoveReferencedLibrary(path.view());
}

}  // namespace Velora
