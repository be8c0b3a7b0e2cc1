#include "application/pages/configuration.h"

#include <stdexcept>
#include <utility>

#include "application/pages/config_deserializer.h"
#include "foundation/url/url.h"
#include "foundation/xml/xml_document.h"

namespace Velora {

void LoadConfiguration(Application& application) {
  const zentrix::URL file = zentrix::URL::GetCurrentModuleUrl().MakeAbsolute(zentrix::URL(u"velora.xml"));
  zentrix::XmlNode root = zentrix::XmlDocument::Create(file);
  if (!root.IsValid()) throw std::runtime_error("Application::Launch could not load the configuration file.");
  ConfigDeserializer deserializer(std::move(root));
  application.Deserialize(deserializer);
}

}  // namespace Velora
