#include "application/pages/configuration.h"

#include <stdexcept>
#include <utility>

#include "application/pages/config_deserializer.h"
#include "foundation/url/url.h"
#include "foundation/xml/xml_document.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/errors.h"
#include "platform/ce/kernel/descriptor_room.h"

namespace Velora {

void LoadConfiguration(Application& application) {
  const zentrix::URL file = zentrix::URL::GetCurrentModuleUrl().MakeAbsolute(zentrix::URL(u"velora.xml"));
  zentrix::XmlNode root = zentrix::XmlDocument::Create(file);
  if (!root.IsValid()) {
    // The error's text is fixed; a file that could not even be opened for
    // want of descriptors is named apart, since nothing is wrong with it.
    if (const DWORD shortage = ce::DescriptorShortage(); shortage != ERROR_SUCCESS) {
      NKDbgPrintfW(u"The configuration file velora.xml cannot be opened: out of descriptors (error %u)\n", shortage);
    }
    throw std::runtime_error("Application::Launch could not load the configuration file.");
  }
  ConfigDeserializer deserializer(std::move(root));
  application.Deserialize(deserializer);
}

}  // namespace Velora
