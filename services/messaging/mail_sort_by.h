// The order of a mail query: the store sorts a folder's table by it, and a
// message that joins a live result later is placed by Precedes.
#pragma once

#include <memory>

#include "services/common/database/sort_by.h"

namespace Velora::database {

class MailMessage;

class MailSortBy final : public ISortBy {
 public:
  void SORTBY(const Velora::string& field, SortDirection::Value direction) override;
  std::shared_ptr<MailSortBy> Clone() const;

  // Whether `a` goes before `b`. A field with no order of its own here
  // ("SenderAddress", anything unknown) puts every new message first, or
  // last when descending.
  bool Precedes(MailMessage& a, MailMessage& b) const;

  const Velora::string& GetField() const { return m_field; }
  SortDirection::Value GetDirection() const { return m_direction; }

 private:
  Velora::string m_field;
  SortDirection::Value m_direction = SortDirection::Ascending;
};

}  // namespace Velora::database
