#include "services/messaging/mail_comparer.h"
#include "services/messaging/mail_message.h"

namespace Velora::database {
namespace {

// The field's name, made once: a row test compares its field with it for
// every row a folder read hands it. Made on first use: before main an
// allocation that fails ends the program with an abort, saying nothing.
const Velora::string& UnReadField() {
  static const Velora::string name(u"UnRead");
  return name;
}

// 1 for an unread message, 0 for a read one, compared as numbers.
bool Holds(Operator::Value op, uint32_t flags, bool value) {
  const int unread = (flags & MSGFLAG_READ) == 0 ? 1 : 0;
  const int wanted = value ? 1 : 0;
  return OperatorHolds(op, unread - wanted);
}

}  // namespace

template <>
MatchResult MailComparer<bool>::IsMatch(const MailRow& row) {
  if (!m_field.caselessEqual(UnReadField())) return MatchResult::NoMatch;
  const auto* flags = row.values.size() > kFlagsColumn ? std::get_if<LONG>(&row.values[kFlagsColumn].value) : nullptr;
  if (flags == nullptr) return MatchResult::NoMatch;
  return MatchIf(Holds(m_operator, static_cast<uint32_t>(*flags), m_value));
}

template <>
RowColumns MailComparer<bool>::ColumnsRead() const {
  RowColumns columns;
  if (m_field.caselessEqual(UnReadField())) columns.set(kFlagsColumn);
  return columns;
}

template <>
MatchResult MailComparer<bool>::IsMatch(MailMessage& message) {
  if (!m_field.caselessEqual(UnReadField())) return MatchResult::NoMatch;
  message.FetchDataFromStore(false);
  return MatchIf(Holds(m_operator, message.GetCachedFlags(), m_value));
}

template class MailComparer<bool>;

}  // namespace Velora::database
