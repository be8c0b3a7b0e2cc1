/*
 * Reads an image path from configuration and anchors a relative one at the current module's URL.
 */
#include "application/pages/preload_image.h"

#include "application/pages/config_deserializer.h"

namespace Velora {

PreloadImage::~PreloadImage() = default;

void PreloadImage::AddChild(int, Velora::string, std::unique_ptr<ConfigElement>) {}

void PreloadImage::Deserialize(ConfigDeserializer& deserializer) {
  deserializer.ReadPreloadImage(m_path);
  if (m_path.GetKind() == zentrix::URL::kRelative) {
    m_path = zentrix::URL::GetCurrentModuleUrl().MakeAbsolute(m_path);
  }
}

}  // namespace Velora
