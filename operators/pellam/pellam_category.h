// One category of the downloads catalogue, as the operator's library gave it,
// with the last thumbnail fetched into it (empty until one was).
#pragma once

#include <cstdint>

#include "foundation/strings/bstring.h"

namespace Velora::Operators::Pellam {

class PellamCategory {
 public:
  PellamCategory() = default;
  PellamCategory(Velora::string name, Velora::string icon, int32_t id)
      : m_name(std::move(name)), m_icon(std::move(icon)), m_id(id) {}
  virtual ~PellamCategory() = default;
  PellamCategory(const PellamCategory&) = default;
  PellamCategory& operator=(const PellamCategory&) = default;

  Velora::string GetCategoryName() const { return m_name; }
  Velora::string GetCategoryIcon() const { return m_icon; }
  int32_t GetCategoryId() const { return m_id; }
  Velora::string GetThumbnailIcon() const { return m_thumbnailIcon; }
  Velora::string GetThumbnailTitle() const { return m_thumbnailTitle; }
  Velora::string GetThumbnailCopyright() const { return m_thumbnailCopyright; }
  // The name scripts know it by.
  bool GetThubmnailIsNew() const { return m_thumbnailIsNew; }

  void SetThumbnail(Velora::string icon, Velora::string title, Velora::string copyright, bool isNew) {
    m_thumbnailIcon = std::move(icon);
    m_thumbnailTitle = std::move(title);
    m_thumbnailCopyright = std::move(copyright);
    m_thumbnailIsNew = isNew;
  }

 private:
  Velora::string m_name;
  Velora::string m_icon;
  int32_t m_id = 0;
  Velora::string m_thumbnailIcon;
  Velora::string m_thumbnailTitle;
  Velora::string m_thumbnailCopyright;
  bool m_thumbnailIsNew = false;
};

}  // namespace Velora::Operators::Pellam
