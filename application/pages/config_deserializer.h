// Reads one element of velora.xml for the object it describes: the
// attributes each kind of object needs, and the child elements, each made
// into its object and handed to the parent.
#pragma once

#include <cstdint>

#include "application/pages/config_element.h"
#include "foundation/strings/bstring.h"
#include "foundation/url/url.h"
#include "foundation/xml/xml_node.h"

namespace Velora {

// Every reader throws std::runtime_error("deserialization error") when a
// required attribute is missing; an optional one that is missing leaves its
// output as it was, which is how objects keep their defaults. A URL attribute
// whose text is empty counts as missing.
class ConfigDeserializer {
 public:
  explicit ConfigDeserializer(zentrix::XmlNode element);
  ConfigDeserializer(const ConfigDeserializer&) = delete;
  ConfigDeserializer& operator=(const ConfigDeserializer&) = delete;
  virtual ~ConfigDeserializer();

  // Kind by kind (see ConfigKind), each child element of that kind in file
  // order: the child's object is made, read, and given to `parent` with the
  // child's name. A child that fails to read is destroyed and the failure
  // propagates.
  virtual void VisitChildren(ConfigElement& parent);

  virtual void ReadApplication(zentrix::URL& nuvexPath);
  virtual void ReadComponentReference(zentrix::URL& nuvexPath, Velora::string& component, bool& smart);
  virtual void ReadPage(int32_t& order, bool& isDefault, Velora::string& packageName, Velora::string& title,
                        zentrix::URL& externalScriptPath, bool& visible);
  // Dialog and SimpleDialog.
  virtual void ReadDialog(Velora::string& packageName);
  virtual void ReadDialogItem(Velora::string& title);
  virtual void ReadPreloadImage(zentrix::URL& path);

 private:
  zentrix::XmlNode m_element;
};

}  // namespace Velora
