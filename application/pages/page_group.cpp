/*
 * Builds the page tree from configuration. Position must then run on the finished tree, because it
 * is what gives every group and page its path and depth and reads each page's visibility.
 */
#include "application/pages/page_group.h"

#include "application/pages/child_path.h"
#include "application/pages/config_deserializer.h"

namespace Velora {

PageGroup::~PageGroup() = default;

void PageGroup::AddChild(int kind, Velora::string name, std::unique_ptr<ConfigElement> child) {
  if (kind == ConfigKind_Page) {
    // A page that loses to an earlier one of the same name is never ordered; a winner replaces any
    // earlier page of equal order in the ordered view.
    if (Page* page = KeepFirstByName(m_pages, name, AdoptAs<Page>(std::move(child)))) {
      m_orderedPages[page->GetOrder()] = page;
    }
  } else if (kind == ConfigKind_PageGroup) {
    KeepFirstByName(m_groups, name, AdoptAs<PageGroup>(std::move(child)));
  }
}

void PageGroup::Deserialize(ConfigDeserializer& deserializer) { deserializer.VisitChildren(*this); }

void PageGroup::Position(const zentrix::URL& base, int32_t level) {
  m_path = base;
  m_level = level;
  // Subgroups are placed, recursively, before this group's own pages.
  for (const auto& [name, group] : m_groups) group->Position(ChildPath(base, name), level + 1);
  for (const auto& [name, page] : m_pages) {
    page->SetPath(ChildPath(base, name));
    page->RefreshVisibility();
  }
}

}  // namespace Velora
