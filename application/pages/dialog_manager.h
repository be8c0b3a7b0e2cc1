// The dialogs the configuration offers, under one root dialog group.
#pragma once

#include <memory>

#include "application/pages/config_element.h"
#include "application/pages/dialog_group.h"

namespace Velora {

class DialogManager : public ConfigElement {
 public:
  DialogManager() = default;
  ~DialogManager() override;

  // A dialog group becomes the root group, replacing any before it.
  void AddChild(int kind, Velora::string name, std::unique_ptr<ConfigElement> child) override;
  void Deserialize(ConfigDeserializer& deserializer) override;

  // Null until a group is read.
  DialogGroup* GetRootGroup() const { return m_rootGroup.get(); }

  // A navigation turns dialogs off until its page has come in.
  bool IsEnabled() const { return m_enabled; }
  void SetEnabled(bool enabled) { m_enabled = enabled; }

 private:
  std::unique_ptr<DialogGroup> m_rootGroup;
  bool m_enabled = true;
};

}  // namespace Velora
