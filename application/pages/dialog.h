// Dialogs as the configuration describes them: a package with named
// components, and the simple dialog, whose content is a tree of items.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "application/pages/component_reference.h"
#include "application/pages/config_element.h"
#include "application/pages/dialog_item.h"
#include "foundation/strings/bstring.h"
#include "foundation/url/url.h"

namespace Velora {

enum DialogType : int32_t {
  DialogType_Custom = 0,
  DialogType_Simple = 1,
};

class Dialog : public ConfigElement {
 public:
  Dialog() = default;
  ~Dialog() override;

  // Every child is kept under its name; the first of a name wins.
  void AddChild(int kind, Velora::string name, std::unique_ptr<ConfigElement> child) override;
  void Deserialize(ConfigDeserializer& deserializer) override;
  virtual int32_t GetType() const { return DialogType_Custom; }

  // Where its group placed it, until it is requested; then the location it
  // was last requested at, query values included.
  const zentrix::URL& GetPath() const { return m_path; }
  void SetPath(const zentrix::URL& path) { m_path = path; }
  // Null when the name is no component reference of the dialog.
  ComponentReference* ComponentExists(const Velora::string& name) const;
  const Velora::string& GetPackageName() const { return m_packageName; }
  const std::map<Velora::string, std::unique_ptr<ConfigElement>>& GetComponents() const { return m_components; }

 private:
  zentrix::URL m_path;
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
  int32_t GetType() const override { return DialogType_Simple; }

  // Null until an item is read.
  DialogItem* GetRootItem() const { return m_rootItem.get(); }

 private:
  std::unique_ptr<DialogItem> m_rootItem;
};

}  // namespace Velora
