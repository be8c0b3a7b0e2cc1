// Dialogs as the configuration describes them: a package with named
// components, and the simple dialog, whose content is a tree of items.
#pragma once

#include <map>
#include <memory>

#include "application/pages/config_element.h"
#include "application/pages/dialog_item.h"
#include "foundation/strings/bstring.h"

namespace Velora {

class Dialog : public ConfigElement {
 public:
  Dialog() = default;
  ~Dialog() override;

  // Every child is kept under its name; the first of a name wins.
  void AddChild(int kind, Velora::string name, std::unique_ptr<ConfigElement> child) override;
  void Deserialize(ConfigDeserializer& deserializer) override;

  const Velora::string& GetPackageName() const { return m_packageName; }
  const std::map<Velora::string, std::unique_ptr<ConfigElement>>& GetComponents() const { return m_components; }

 private:
  Velora::string m_packageName;
  std::map<Velora::string, std::unique_ptr<ConfigElement>> m_components;
};

class SimpleDialog : public Dialog {
 public:
  SimpleDialog() = default;
  ~SimpleDialog() override;

  // A dialog item becomes the root item, replacing any before it; other
  // children are kept as a dialog keeps them.
  void AddChild(int kind, Velora::string name, std::unique_ptr<ConfigElement> child) override;

  // Null until an item is read.
  DialogItem* GetRootItem() const { return m_rootItem.get(); }

 private:
  std::unique_ptr<DialogItem> m_rootItem;
};

}  // namespace Velora
