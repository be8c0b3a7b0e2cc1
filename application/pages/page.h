// A page of the shell: its place among the pages, its package and the
// components it shows. A page is hidden while the permanent store value
// "<page path>.hidden" is 1, and says so whenever that changes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include <boost/intrusive_ptr.hpp>

#include "application/pages/component_reference.h"
#include "application/pages/config_element.h"
#include "application/pages/script_instance.h"
#include "foundation/events/event.h"
#include "foundation/lua/script_object.h"
#include "foundation/strings/bstring.h"
#include "foundation/url/url.h"
#include "platform/nuvex/asset.h"
#include "platform/nuvex/component.h"
#include "services/common/store/store.h"

namespace Velora {

class Page : public ConfigElement, public zentrix::IGetScriptObject {
 public:
  Page() = default;
  // Stops listening to the store.
  ~Page() override;

  // Scripts receive the page itself, never owning it.
  zentrix::SwigScriptObject GetScriptObject() override;

  zentrix::event<void(Page*)> OnVisibilityChanged;

  // Every child is kept under its name; the first of a name wins. The one
  // named "page" is the page's root component.
  void AddChild(int kind, Velora::string name, std::unique_ptr<ConfigElement> child) override;
  // An external script path is taken relative to the program's folder.
  void Deserialize(ConfigDeserializer& deserializer) override;

  // Shows the named component reference in `parent`, last among its
  // children. Null when the name is no component reference of the page, or
  // its component is already attached (or `parent` is in no movie). Throws
  // std::runtime_error when the movie or the character cannot be had; the
  // component then stays attached, so that Detach can take it away.
  nuvex::Component* Attach(const Velora::string& name, nuvex::Asset& parent);
  // Takes the named reference's attached component away and destroys it;
  // false, changing nothing, when there is none.
  bool Detach(const Velora::string& name, nuvex::Asset& parent);
  ComponentReference* ComponentExists(const Velora::string& name) const;

  // Puts `component` into `dock`, clipped to the reference's character; the
  // instance (a request or a dialog request), when given, is published to
  // the scripts of the reference's movie. Throws as Attach by name does.
  // Dialogs show their components the same way.
  static bool AttachComponent(ComponentReference& reference, nuvex::Component& component, nuvex::Asset& dock,
                              bool append, ScriptInstance* instance);
  // Takes `component` out of `dock` and, unless another component of any
  // dock of the same movie still shows one of its characters, the
  // reference's movie out of that movie's libraries; the caller destroys the
  // component.
  static void DetachComponent(ComponentReference& reference, nuvex::Component& component, nuvex::Asset& dock,
                              ScriptInstance* instance);

  // Where the page's group placed it (see PageGroup::Position).
  void SetPath(const zentrix::URL& path) { m_path = path; }
  const zentrix::URL& GetPath() const { return m_path; }
  // Reads the ".hidden" value of the page's path from the application's
  // store, listens to its changes from now on and announces a change of
  // visibility.
  void RefreshVisibility();

  // The title as the main movie's locale gives it.
  Velora::string GetTitle() const;
  bool GetVisibility() const { return m_visible; }
  const Velora::string& GetPackageName() const { return m_packageName; }
  int32_t GetOrder() const { return m_order; }
  bool IsDefault() const { return m_default; }
  const zentrix::URL& GetExternalScriptPath() const { return m_externalScriptPath; }
  const std::map<Velora::string, std::unique_ptr<ConfigElement>>& GetComponents() const { return m_components; }

 private:
  zentrix::URL m_path;
  int32_t m_order = 0;
  bool m_default = false;
  bool m_visible = true;
  Velora::string m_packageName;
  Velora::string m_title;
  zentrix::URL m_externalScriptPath;
  std::map<Velora::string, std::unique_ptr<ConfigElement>> m_components;
  // The store whose change event the page listens to, kept alive until the
  // page stops listening.
  boost::intrusive_ptr<Services::Store> m_store;
  zentrix::event<void()>* m_hiddenChanged = nullptr;
};

}  // namespace Velora
