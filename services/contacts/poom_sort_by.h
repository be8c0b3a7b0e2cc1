// The order of a contacts query: a property name and a direction.
#pragma once

#include "foundation/strings/bstring.h"
#include "services/common/database/sort_by.h"

namespace Velora::services::contacts {

class PoomSortBy : public Velora::database::ISortBy {
 public:
  virtual ~PoomSortBy() = default;

  void SORTBY(const Velora::string& field, Velora::database::SortDirection::Value direction) override {
    m_Field = field;
    m_Direction = direction;
  }

  const Velora::string& GetField() const { return m_Field; }
  Velora::database::SortDirection::Value GetDirection() const { return m_Direction; }

 private:
  Velora::string m_Field;
  Velora::database::SortDirection::Value m_Direction = Velora::database::SortDirection::Ascending;
};

}  // namespace Velora::services::contacts
