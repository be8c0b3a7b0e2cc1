// One field comparison of a mail query, decided first on the ten column
// values of a contents-table row and, where the row cannot tell, on the
// fetched message. Field names are compared without regard to case; a field
// the comparer cannot read throws only when the query runs.
#pragma once

#include <bitset>
#include <memory>
#include <span>

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include "foundation/strings/bstring.h"
#include "platform/mapi/property_values.h"
#include "services/common/database/query_enums.h"

namespace Velora::database {

class MailMessage;

// Message-level tests answer only Match or NoMatch.
enum class MatchResult { Match = 0, NoMatch = 1, NeedsMessage = 2 };

// A row as the store reads it: the message's ten columns in their order
// (where no test of the query reads a column, the store leaves it empty), the
// pass it comes from, and the device's own number, asked once per query.
struct MailRow {
  std::span<const SPropValue> values;
  bool inInbox = true;
  Velora::string ownNumber;
};

// The positions of a row's values that row-level tests read.
constexpr size_t kSenderColumn = 1;
constexpr size_t kSenderAddressColumn = 2;
constexpr size_t kSubjectColumn = 3;
constexpr size_t kDeliveryTimeColumn = 4;
constexpr size_t kFlagsColumn = 8;
// Which of a row's values a row-level test reads, by position.
using RowColumns = std::bitset<std::size(kMessageColumns)>;

class IMailComparer {
 public:
  virtual ~IMailComparer() = default;
  virtual MatchResult IsMatch(MailMessage& message) = 0;
  virtual MatchResult IsMatch(const MailRow& row) = 0;
  virtual std::shared_ptr<IMailComparer> Clone() const = 0;
  // The values IsMatch (row) reads; none for a field it does not know.
  virtual RowColumns ColumnsRead() const = 0;
};

template <class T>
class MailComparer final : public IMailComparer {
 public:
  MailComparer(const Velora::string& field, Operator::Value op, const T& value)
      : m_field(field), m_operator(op), m_value(value) {}

  MatchResult IsMatch(MailMessage& message) override;
  MatchResult IsMatch(const MailRow& row) override;
  std::shared_ptr<IMailComparer> Clone() const override {
    return std::make_shared<MailComparer>(m_field, m_operator, m_value);
  }
  RowColumns ColumnsRead() const override;

 private:
  Velora::string m_field;
  Operator::Value m_operator;
  T m_value;
};

// "Sender", "SenderAddress", "Subject", "Receiver".
template <>
MatchResult MailComparer<Velora::string>::IsMatch(MailMessage& message);
template <>
MatchResult MailComparer<Velora::string>::IsMatch(const MailRow& row);
template <>
RowColumns MailComparer<Velora::string>::ColumnsRead() const;
// "DeliveryTime", by the day.
template <>
MatchResult MailComparer<boost::gregorian::date>::IsMatch(MailMessage& message);
template <>
MatchResult MailComparer<boost::gregorian::date>::IsMatch(const MailRow& row);
template <>
RowColumns MailComparer<boost::gregorian::date>::ColumnsRead() const;
// "UnRead"; any other field never matches, and nothing throws.
template <>
MatchResult MailComparer<bool>::IsMatch(MailMessage& message);
template <>
MatchResult MailComparer<bool>::IsMatch(const MailRow& row);
template <>
RowColumns MailComparer<bool>::ColumnsRead() const;

// Whether `op` holds for a comparison's result (negative: less); Like and
// UnLike never hold.
bool OperatorHolds(Operator::Value op, int comparison);
MatchResult MatchIf(bool holds);

}  // namespace Velora::database
