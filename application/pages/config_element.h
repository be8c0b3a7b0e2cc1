// What velora.xml describes: every object read from it is a ConfigElement,
// filled from its element's attributes and handed its child elements' objects
// one by one.
#pragma once

#include <map>
#include <memory>

#include "foundation/strings/bstring.h"

namespace Velora {

class ConfigDeserializer;

// The element kinds, in the order a parent's children are read; the number
// is what AddChild receives.
enum ConfigKind : int {
  ConfigKind_ComponentReference = 0,
  ConfigKind_Page = 1,
  ConfigKind_PageGroup = 2,
  ConfigKind_Navigation = 3,
  ConfigKind_Application = 4,
  ConfigKind_DialogManager = 5,
  ConfigKind_Dialog = 6,
  ConfigKind_DialogGroup = 7,
  ConfigKind_DialogItem = 8,
  ConfigKind_SimpleDialog = 9,
  ConfigKind_PreloadImage = 10,
  ConfigKind_Count = 11,
};

class ConfigElement {
 public:
  ConfigElement() = default;
  ConfigElement(const ConfigElement&) = delete;
  ConfigElement& operator=(const ConfigElement&) = delete;
  virtual ~ConfigElement() = default;

  // A parent keeps the kinds it knows; the rest are destroyed as `child`
  // goes out of scope. `name` is the child's "Name" attribute, empty when it
  // has none.
  virtual void AddChild(int kind, Velora::string name, std::unique_ptr<ConfigElement> child) = 0;
  // Reads the element's attributes and, for those that have them, children.
  virtual void Deserialize(ConfigDeserializer& deserializer) = 0;
};

// The child as the class its kind names, or null (destroying it) when it is
// not one: a kind number alone is not trusted with a cast.
template <class T>
std::unique_ptr<T> AdoptAs(std::unique_ptr<ConfigElement> child) {
  T* typed = dynamic_cast<T*>(child.get());
  if (typed == nullptr) return nullptr;
  child.release();
  return std::unique_ptr<T>(typed);
}

// Keeps the child under its name unless the name is taken; the first one
// read wins and a later one is destroyed. Answers the child when kept.
template <class T>
T* KeepFirstByName(std::map<Velora::string, std::unique_ptr<T>>& children, const Velora::string& name,
                   std::unique_ptr<T> child) {
  if (!child) return nullptr;
  const auto [at, inserted] = children.try_emplace(name, std::move(child));
  return inserted ? at->second.get() : nullptr;
}

}  // namespace Velora
