/*
 * Implements a page as a configuration element: it reads the page's settings, keeps its named
 * components and tracks whether it is hidden through a value in the application's permanent store.
 * RefreshVisibility reads that value, moves the page's single change listener to the event of its
 * current path and fires OnVisibilityChanged only on a real change. The destructor drops that
 * listener.
 */
#include "application/pages/page.h"

#include <utility>

#include "application/app/application.h"
#include "application/pages/config_deserializer.h"
#include "swig/runtime/binding_types.h"

namespace Velora {

Page::~Page() {
  if (m_hiddenChanged != nullptr) m_hiddenChanged->Disconnect(this, &Page::RefreshVisibility);
}

zentrix::SwigScriptObject Page::GetScriptObject() { return {velora::swig::TypeOf<Page>(), this, false}; }

void Page::AddChild(int, Velora::string name, std::unique_ptr<ConfigElement> child) {
  KeepFirstByName(m_components, name, std::move(child));
}

void Page::Deserialize(ConfigDeserializer& deserializer) {
  deserializer.ReadPage(m_order, m_default, m_packageName, m_title, m_externalScriptPath, m_visible);
  // An empty script path stays empty; any other is made absolute against the module's URL.
  if (m_externalScriptPath.GetKind() != zentrix::URL::kEmpty) {
    m_externalScriptPath = zentrix::URL::GetCurrentModuleUrl().MakeAbsolute(m_externalScriptPath);
  }
  deserializer.VisitChildren(*this);
}

ComponentReference* Page::ComponentExists(const Velora::string& name) const {
  return FindComponentReference(m_components, name);
}

void Page::RefreshVisibility() {
  // The key is the path's text followed by .hidden, so a page placed elsewhere reads a different
  // value.
  const Velora::string name = m_path.ToString() + u".hidden";
  const boost::intrusive_ptr<Services::Store> store = Application::Instance()->GetStore();
  const int32_t hidden = store->GetIntValue(Services::Lifetime_Permanent, name);
  zentrix::event<void()>* changed = store->GetValueChangedEvent(Services::Lifetime_Permanent, name);
  // One listener per page, on the value of its current path: a page placed
  // elsewhere stops hearing about its old place.
  if (changed != m_hiddenChanged) {
    if (m_hiddenChanged != nullptr) m_hiddenChanged->Disconnect(this, &Page::RefreshVisibility);
    m_store = store;
    m_hiddenChanged = changed;
    if (changed != nullptr) changed->Connect(this, &Page::RefreshVisibility);
  }
  // Only exactly 1 hides the page; 0, 2 or -1 all leave it visible.
  const bool visible = hidden != 1;
  if (visible == m_visible) return;
  m_visible = visible;
  OnVisibilityChanged.Fire(this);
}

// Localized anew on each call.
Velora::string Page::GetTitle() const { return Application::Instance()->LocalizeText(m_title); }

}  // namespace Velora
