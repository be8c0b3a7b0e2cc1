// One entry of a simple dialog, with the entries below it in file order.
#pragma once

#include <memory>
#include <vector>

#include "application/pages/config_element.h"
#include "foundation/strings/bstring.h"

namespace Velora {

class DialogItem : public ConfigElement {
 public:
  DialogItem() = default;
  ~DialogItem() override;

  // Keeps dialog items only.
  void AddChild(int kind, Velora::string name, std::unique_ptr<ConfigElement> child) override;
  void Deserialize(ConfigDeserializer& deserializer) override;

  const Velora::string& GetTitle() const { return m_title; }
  const std::vector<std::unique_ptr<DialogItem>>& GetItems() const { return m_items; }

 private:
  Velora::string m_title;
  std::vector<std::unique_ptr<DialogItem>> m_items;
};

}  // namespace Velora
