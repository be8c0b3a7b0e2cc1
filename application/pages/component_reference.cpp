/*
 * Holds where a component's movie is and binds it to a host movie on demand. Deserialize reads the
 * path and resolves it against the program's folder. Attach then looks for the movie's library
 * among the host's, loading and registering the movie only when it is absent. AddQueryDefaultsTo
 * merges the reference's query values into a requested URL.
 */
#include "application/pages/component_reference.h"

#include <stdexcept>
#include <string_view>

#include "application/app/application.h"
#include "application/pages/config_deserializer.h"

namespace Velora {
namespace {

// The form the engine keeps a loaded movie's path in.
Velora::string MoviePath(zentrix::URL url) { return url.ToString(zentrix::URL::kNoScheme | zentrix::URL::kNoQuery); }

}  // namespace

ComponentReference::~ComponentReference() = default;

void ComponentReference::AddChild(int, Velora::string, std::unique_ptr<ConfigElement>) {}

void ComponentReference::Deserialize(ConfigDeserializer& deserializer) {
  deserializer.ReadComponentReference(m_url, m_component, m_smartComponent);
  m_url = zentrix::URL::GetCurrentModuleUrl().MakeAbsolute(m_url);
}

nuvex::Library* ComponentReference::Attach(nuvex::Movie& host) {
  nuvex::LibraryManager& libraries = host.GetLibraryManager();
  // Scheme and query are dropped, so the same movie requested with other query values is found as
  // one library instead of being loaded again.
  if (nuvex::Library* known = libraries.GetLibrary(MoviePath(m_url).view())) return known;
  std::shared_ptr<nuvex::Movie> movie;
  if (!Application::Instance()->LoadMovie(m_url, true, movie)) {
    throw std::runtime_error("Velora::ComponentReference::Attach could not load it's referenced movie.");
  }
  // Registering the loaded movie with the host is what lets the next Attach find it through
  // GetLibrary.
  libraries.AddReferencedLibrary(movie);
  return movie->GetLibrary();
}

void ComponentReference::AddQueryDefaultsTo(zentrix::URL& url) const {
  zentrix::URL defaults = m_url;
  defaults.EnsureParsed();
  url.EnsureParsed();
  for (const auto& [key, value] : defaults.GetQueryValues()) {
    if (!url.HasQueryValue(key)) url.SetQueryValue(key, value);
  }
}

ComponentReference* FindComponentReference(const std::map<Velora::string, std::unique_ptr<ConfigElement>>& components,
                                           const Velora::string& name) {
  const auto found = components.find(name);
  return found == components.end() ? nullptr : dynamic_cast<ComponentReference*>(found->second.get());
}

}  // namespace Velora
