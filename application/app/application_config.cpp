// The application as the root of velora.xml: the main movie, the navigation,
// the dialogs and the pictures to read ahead.
#include <utility>

#include "application/app/application.h"
#include "application/pages/config_deserializer.h"

namespace Velora {

void Application::AddChild(int kind, Velora::string, std::unique_ptr<ConfigElement> child) {
  switch (kind) {
    case ConfigKind_Navigation:
      if (std::unique_ptr<Navigation> navigation = AdoptAs<Navigation>(std::move(child))) {
        navigation->SetLog(GetScopedLog(u"navigation"));
        m_navigation = std::move(navigation);
      }
      break;
    case ConfigKind_DialogManager:
      if (std::unique_ptr<DialogManager> manager = AdoptAs<DialogManager>(std::move(child))) {
        m_dialogManager = std::move(manager);
      }
      break;
    case ConfigKind_PreloadImage:
      if (std::unique_ptr<PreloadImage> image = AdoptAs<PreloadImage>(std::move(child))) {
        m_preloadImages.push_back(std::move(image));
      }
      break;
    default: break;
  }
}

void Application::Deserialize(ConfigDeserializer& deserializer) {
  deserializer.ReadApplication(m_moviePath);
  deserializer.VisitChildren(*this);
}

}  // namespace Velora
