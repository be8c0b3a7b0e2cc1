// A folder of dialogs and of further dialog groups, known by name. A group
// places what it is given at its own path: a group is read with all its
// children before it is handed to its parent, so re-placing it there gives
// every dialog below it its full path once the tree is complete.
#pragma once

#include <map>
#include <memory>

#include "application/pages/config_element.h"
#include "application/pages/dialog.h"
#include "foundation/strings/bstring.h"
#include "foundation/url/url.h"

namespace Velora {

class DialogGroup : public ConfigElement {
 public:
  DialogGroup() = default;
  ~DialogGroup() override;

  // Dialogs (simple ones among them) and groups, each placed at its name
  // under this group's path; the first of a name wins.
  void AddChild(int kind, Velora::string name, std::unique_ptr<ConfigElement> child) override;
  void Deserialize(ConfigDeserializer& deserializer) override;

  // Places the group at `path`: each group below at its name under `path`,
  // recursively, and each dialog at its name under `path`.
  void Position(const zentrix::URL& path);

  // Empty for the dialog manager's root group.
  const zentrix::URL& GetPath() const { return m_path; }
  const std::map<Velora::string, std::unique_ptr<Dialog>>& GetDialogs() const { return m_dialogs; }
  const std::map<Velora::string, std::unique_ptr<DialogGroup>>& GetGroups() const { return m_groups; }

 private:
  zentrix::URL m_path;
  std::map<Velora::string, std::unique_ptr<Dialog>> m_dialogs;
  std::map<Velora::string, std::unique_ptr<DialogGroup>> m_groups;
};

}  // namespace Velora
