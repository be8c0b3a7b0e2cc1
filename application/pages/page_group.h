// A folder of pages and of further groups, as the navigation's tree holds
// them. Pages and groups are known by name; pages are also ordered by their
// "Order".
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "application/pages/config_element.h"
#include "application/pages/page.h"
#include "foundation/strings/bstring.h"
#include "foundation/url/url.h"

namespace Velora {

class PageGroup : public ConfigElement {
 public:
  PageGroup() = default;
  ~PageGroup() override;

  // Pages and groups; the first of a name wins. Among pages of the same
  // order the ordered view shows the one read last.
  void AddChild(int kind, Velora::string name, std::unique_ptr<ConfigElement> child) override;
  void Deserialize(ConfigDeserializer& deserializer) override;

  // Places the group at `base`, `level` deep: each group below at its name
  // under `base` one level deeper, each page at its name under `base`, whose
  // visibility is then read.
  void Position(const zentrix::URL& base, int32_t level);

  const std::map<int32_t, Page*>& GetOrderedPages() const { return m_orderedPages; }
  int32_t GetLevel() const { return m_level; }
  const zentrix::URL& GetPath() const { return m_path; }
  const std::map<Velora::string, std::unique_ptr<Page>>& GetPages() const { return m_pages; }
  const std::map<Velora::string, std::unique_ptr<PageGroup>>& GetGroups() const { return m_groups; }

 private:
  std::map<int32_t, Page*> m_orderedPages;
  zentrix::URL m_path;
  std::map<Velora::string, std::unique_ptr<Page>> m_pages;
  std::map<Velora::string, std::unique_ptr<PageGroup>> m_groups;
  int32_t m_level = 0;
};

}  // namespace Velora
