#include "foundation/base/exception.h"
#include "services/messaging/mail_comparer.h"
#include "services/messaging/mail_message.h"

namespace Velora::database {
namespace {

// The field's name, made once: a row test compares its field with it for
// every row a folder read hands it. Made on first use: before main an
// allocation that fails ends the program with an abort, saying nothing.
const Velora::string& DeliveryTimeField() {
  static const Velora::string name(u"DeliveryTime");
  return name;
}

constexpr uint64_t kFileTimeUnitsPerDay = 864000000000ull;

boost::gregorian::date DateOfFileTime(FILETIME time) {
  return boost::gregorian::date(1601, 1, 1) + boost::gregorian::days(static_cast<long>(time / kFileTimeUnitsPerDay));
}

bool Holds(Operator::Value op, const boost::gregorian::date& date, const boost::gregorian::date& value) {
  return OperatorHolds(op, date < value ? -1 : value < date ? 1 : 0);
}

[[noreturn]] void NotATime(int line) {
  throw Velora::Exception(Velora::string(u"Attempted to compare a non-time field to a time"),
                          u"MailComparer<class boost::gregorian::date>::IsMatch",
                          line);
}

}  // namespace

template <>
MatchResult MailComparer<boost::gregorian::date>::IsMatch(const MailRow& row) {
  if (!m_field.caselessEqual(DeliveryTimeField())) NotATime(259);
  const auto* time =
      row.values.size() > kDeliveryTimeColumn ? std::get_if<FILETIME>(&row.values[kDeliveryTimeColumn].value) : nullptr;
  if (time == nullptr) return MatchResult::NoMatch;
  return MatchIf(Holds(m_operator, DateOfFileTime(*time), m_value));
}

template <>
RowColumns MailComparer<boost::gregorian::date>::ColumnsRead() const {
  RowColumns columns;
  if (m_field.caselessEqual(DeliveryTimeField())) columns.set(kDeliveryTimeColumn);
  return columns;
}

template <>
MatchResult MailComparer<boost::gregorian::date>::IsMatch(MailMessage& message) {
  if (!m_field.caselessEqual(DeliveryTimeField())) NotATime(273);
  const Velora::Services::Time received = message.GetTimeReceived();
  const boost::gregorian::date date =
      received.IsValid() ? boost::gregorian::date(received.wYear, received.wMonth, received.wDay) : DateOfFileTime(0);
  return MatchIf(Holds(m_operator, date, m_value));
}

template class MailComparer<boost::gregorian::date>;

}  // namespace Velora::database
