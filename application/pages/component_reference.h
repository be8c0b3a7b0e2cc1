// A component of a page or dialog: a character of a movie of its own, which
// is loaded for its libraries the first time a page shows the component.
#pragma once

#include <map>
#include <memory>

#include "application/pages/config_element.h"
#include "foundation/strings/bstring.h"
#include "foundation/url/url.h"
#include "platform/nuvex/component.h"
#include "platform/nuvex/library.h"
#include "platform/nuvex/movie.h"

namespace Velora {

class ComponentReference : public ConfigElement {
 public:
  ComponentReference() = default;
  ~ComponentReference() override;

  // A component reference has no children.
  void AddChild(int kind, Velora::string name, std::unique_ptr<ConfigElement> child) override;
  // The movie's path is taken relative to the program's folder; an absolute
  // one throws std::runtime_error.
  void Deserialize(ConfigDeserializer& deserializer) override;

  // The library of the referenced movie as `host` sees it: one already among
  // its libraries, else the movie is loaded and added to them. Throws
  // std::runtime_error when the movie cannot be loaded.
  nuvex::Library* Attach(nuvex::Movie& host);

  const zentrix::URL& GetUrl() const { return m_url; }
  // The reference's query values are defaults: each goes into `url` unless
  // `url` has a value of that key already. Parses both.
  void AddQueryDefaultsTo(zentrix::URL& url) const;
  const Velora::string& GetComponent() const { return m_component; }
  bool IsSmartComponent() const { return m_smartComponent; }

  // The engine component a page made for this reference, if any.
  nuvex::Component* GetAttached() const { return m_attached.get(); }
  void SetAttached(std::unique_ptr<nuvex::Component> component) { m_attached = std::move(component); }

 private:
  zentrix::URL m_url;
  Velora::string m_component;
  std::unique_ptr<nuvex::Component> m_attached;
  bool m_smartComponent = false;
};

// The reference kept under `name` among a page's or dialog's components;
// null when there is none or the child of that name is something else.
ComponentReference* FindComponentReference(const std::map<Velora::string, std::unique_ptr<ConfigElement>>& components,
                                           const Velora::string& name);

}  // namespace Velora
