// A picture the shell reads ahead, so that the first page to show it does
// not wait for it.
#pragma once

#include <memory>

#include "application/pages/config_element.h"
#include "foundation/url/url.h"

namespace Velora {

class PreloadImage : public ConfigElement {
 public:
  PreloadImage() = default;
  ~PreloadImage() override;

  // A preload image has no children.
  void AddChild(int kind, Velora::string name, std::unique_ptr<ConfigElement> child) override;
  // A relative path is taken relative to the program's folder; any other
  // stays as written.
  void Deserialize(ConfigDeserializer& deserializer) override;

  const zentrix::URL& GetPath() const { return m_path; }

 private:
  zentrix::URL m_path;
};

}  // namespace Velora
