// A folder of dialogs and of further dialog groups, known by name.
#pragma once

#include <map>
#include <memory>

#include "application/pages/config_element.h"
#include "application/pages/dialog.h"
#include "foundation/strings/bstring.h"

namespace Velora {

class DialogGroup : public ConfigElement {
 public:
  DialogGroup() = default;
  ~DialogGroup() override;

  // Dialogs (simple ones among them) and groups; the first of a name wins.
  void AddChild(int kind, Velora::string name, std::unique_ptr<ConfigElement> child) override;
  void Deserialize(ConfigDeserializer& deserializer) override;

  const std::map<Velora::string, std::unique_ptr<Dialog>>& GetDialogs() const { return m_dialogs; }
  const std::map<Velora::string, std::unique_ptr<DialogGroup>>& GetGroups() const { return m_groups; }

 private:
  std::map<Velora::string, std::unique_ptr<Dialog>> m_dialogs;
  std::map<Velora::string, std::unique_ptr<DialogGroup>> m_groups;
};

}  // namespace Velora
