/*
 * Holds a query's sort field and direction, and tells for two fetched messages which one goes
 * first. The field name is matched without regard to case on every call.
 */
#include "services/messaging/mail_sort_by.h"

#include "services/messaging/mail_message.h"

namespace Velora::database {
namespace {

bool Less(const Velora::string& a, const Velora::string& b) { return a.view() < b.view(); }

}  // namespace

void MailSortBy::SORTBY(const Velora::string& field, SortDirection::Value direction) {
  m_field = field;
  m_direction = direction;
}

std::shared_ptr<MailSortBy> MailSortBy::Clone() const {
  auto copy = std::make_shared<MailSortBy>();
  copy->SORTBY(m_field, m_direction);
  return copy;
}

// Equal values give false when ascending and true when descending, because only the ascending
// answer is flipped.
bool MailSortBy::Precedes(MailMessage& a, MailMessage& b) const {
  bool before = true;
  if (m_field.caselessEqual(u"Sender")) {
    before = Less(a.GetSender(), b.GetSender());
  } else if (m_field.caselessEqual(u"Receiver")) {
    before = Less(a.GetReceiver(), b.GetReceiver());
  } else if (m_field.caselessEqual(u"Subject")) {
    before = Less(a.GetBody(), b.GetBody());
  } else if (m_field.caselessEqual(u"DeliveryTime")) {
    const auto first = a.GetTimeReceived();
    const auto second = b.GetTimeReceived();
    // A message with a valid delivery time goes before one without. Two messages without one give
    // false.
    before =
        first.IsValid() && second.IsValid() ? first.GetFileTimeInt64() < second.GetFileTimeInt64() : first.IsValid();
  } else if (m_field.caselessEqual(u"Size")) {
    before = a.GetSize() < b.GetSize();
  }
  return m_direction == SortDirection::Descending ? !before : before;
}

}  // namespace Velora::database
