/*
 * Reads the top-level page group from configuration and, on destruction, takes the current page
 * out of the scene.
 */
#include "application/pages/navigation.h"

#include "application/pages/config_deserializer.h"

namespace Velora {

Navigation::~Navigation() {
  if (m_currentRequest) m_currentRequest->TakeOut(NavigateDirection_Arbitrary);
  m_currentRequest.reset();
}

void Navigation::AddChild(int kind, Velora::string, std::unique_ptr<ConfigElement> child) {
  if (kind != ConfigKind_PageGroup) return;
  std::unique_ptr<PageGroup> group = AdoptAs<PageGroup>(std::move(child));
  if (!group) return;
  // A later group replaces and destroys the earlier one.
  m_pageGroup = std::move(group);
  m_pageGroup->Position(zentrix::URL(u"Velora://"), 0);
}

void Navigation::Deserialize(ConfigDeserializer& deserializer) { deserializer.VisitChildren(*this); }

}  // namespace Velora
