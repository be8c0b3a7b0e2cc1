// One entry of a simple dialog, with the entries below it in file order.
#pragma once

#include <memory>

#include <boost/intrusive_ptr.hpp>

#include "application/pages/config_element.h"
#include "application/pages/dialog_item_collection.h"
#include "foundation/strings/bstring.h"

namespace Velora {

class DialogItem : public ConfigElement {
 public:
  DialogItem() = default;
  // Gives up its reference to the children.
  ~DialogItem() override;

  // Keeps dialog items only, each under the name it was given.
  void AddChild(int kind, Velora::string name, std::unique_ptr<ConfigElement> child) override;
  void Deserialize(ConfigDeserializer& deserializer) override;
  // A new item without a title appended under `name`.
  void AddItem(const Velora::string& name);

  const Velora::string& GetName() const { return m_name; }
  void SetName(const Velora::string& name) { m_name = name; }
  // As written in the file.
  const Velora::string& GetTitle() const { return m_title; }
  // As the main movie's locale gives it.
  Velora::string GetLocalizedTitle() const;
  bool GetHasChildren() const { return m_children != nullptr; }
  // Null until the first child.
  boost::intrusive_ptr<DialogItemCollection> GetChildren() const { return m_children; }

 private:
  boost::intrusive_ptr<DialogItemCollection> m_children;
  Velora::string m_name;
  Velora::string m_title;
};

}  // namespace Velora
