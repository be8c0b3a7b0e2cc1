// A page of the home screen itself: launching it asks the running shell to
// switch to the page through the command-line value it watches.
#pragma once

#include "foundation/strings/bstring.h"
#include "services/launcher/launch_item.h"

namespace nuvex {
class Asset;
}

namespace Zeq::Services::Launcher {

class VeloraItem : public LaunchItem {
 public:
  // Pages have no icon of their own: their preview stands for it.
  bool LoadIcon() override { return false; }
  // Stores "--switchtopage Velora://PAGE" as the shell's test command line.
  // The text becomes a command line of the shell, so a page name that could
  // carry another option (a blank, a quotation mark, a control character, a
  // leading "-") or that does not fit the shell's 260-unit buffer is refused
  // and nothing is written.
  bool Launch() override;
  // Puts a live preview of the page under `parent`: a new component, visible
  // and smart, attached last and clipped to the item's component in the
  // item's library (the page source has offered the preview movies to the
  // main movie). The scene owns the component from then on. False for a
  // null parent, a refused attach or a character that cannot be had (the
  // component then stays, empty).
  bool Attach(nuvex::Asset* parent) const;

  const Velora::string& GetPage() const { return m_page; }
  void SetPage(const Velora::string& page) { m_page = page; }
  const Velora::string& GetComponent() const { return m_component; }
  void SetComponent(const Velora::string& component) { m_component = component; }
  const Velora::string& GetLibrary() const { return m_library; }
  void SetLibrary(const Velora::string& library) { m_library = library; }

 private:
  Velora::string m_page;
  Velora::string m_component;
  Velora::string m_library;
};

}  // namespace Zeq::Services::Launcher
