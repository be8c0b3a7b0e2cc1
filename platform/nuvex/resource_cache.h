// The engine's resource cache. Images and fonts are not drawn on Linux; the
// cache keeps the paths of the textures that the program wants kept loaded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nuvex {

class ResourceCache {
 public:
  // Made on first use, and again after Destroy.
  static ResourceCache& Instance();
  static void Destroy();

  // A path added again is kept once.
  void AddPersistentTexture(std::u16string_view path);
  const std::vector<std::u16string>& GetPersistentTextures() const;

 private:
  ResourceCache() = default;

  std::vector<std::u16string> persistentTextures_;
};

}  // namespace nuvex
