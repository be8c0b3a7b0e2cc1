// The home screen's pages as a launcher list, from the configuration file
// "\Windows\Velora.xml": each page of the first page group with the preview
// ("icon_selected") that shows it.
#pragma once

#include <memory>
#include <vector>

#include "foundation/strings/bstring.h"
#include "foundation/xml/xml_node.h"
#include "services/launcher/velora_item.h"

namespace Zeq::Services::Launcher {

struct PreviewRecord {
  Velora::string title;
  Velora::string moviePath;
  Velora::string component;
  Velora::string page;
};

class VeloraXMLParser {
 public:
  // The page's title, preview movie path and character; false when the page
  // has no "icon_selected" reference.
  static bool ReadPreviewComponent(const zentrix::XmlNode& page, PreviewRecord& record);
};

// False (with a debug message) when the file cannot be opened.
bool CheckFileExist(const Velora::string& path);

// The list is replaced only by a whole read: a missing or unreadable file, a
// missing "Navigation" or "PageGroup", a page without a preview or a preview
// movie that does not load fails the read and keeps the list as it was.
class VeloraBuilder {
 public:
  bool Read(std::vector<std::shared_ptr<VeloraItem>>& items) const;

 private:
  Velora::string m_fileName = u"Velora.xml";
};

}  // namespace Zeq::Services::Launcher
