#include "foundation/base/exception.h"
#include "services/messaging/mail_comparer.h"
#include "services/messaging/mail_message.h"

namespace Velora::database {
namespace {

// The field names, made once: a row test compares its field with them for
// every row a folder read hands it. Made on first use: before main an
// allocation that fails ends the program with an abort, saying nothing.
struct FieldNames {
  Velora::string senderAddress{u"SenderAddress"};
  Velora::string sender{u"Sender"};
  Velora::string subject{u"Subject"};
  Velora::string receiver{u"Receiver"};
};

const FieldNames& Fields() {
  static const FieldNames names;
  return names;
}

constexpr char16_t kFunction[] = u"MailComparer<class Bstrlib::BString>::IsMatch";

int Compare(const Velora::string& a, const Velora::string& b) {
  const int order = a.view().compare(b.view());
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

bool Holds(Operator::Value op, const Velora::string& text, const Velora::string& value) {
  return OperatorHolds(op, Compare(text, value));
}

bool Contains(const Velora::string& text, const Velora::string& value) {
  return text.view().find(value.view()) != std::u16string_view::npos;
}

// Like and UnLike search the value; every other operator compares.
bool SubjectHolds(Operator::Value op, const Velora::string& subject, const Velora::string& value) {
  if (op == Operator::Like) return Contains(subject, value);
  if (op == Operator::UnLike) return !Contains(subject, value);
  return Holds(op, subject, value);
}

Velora::string TextAt(const MailRow& row, size_t position) {
  if (position >= row.values.size()) return {};
  const auto* text = std::get_if<std::u16string>(&row.values[position].value);
  if (text == nullptr) return {};
  return Velora::string(text->data(), static_cast<int32_t>(text->size()));
}

[[noreturn]] void NotAString(int line) {
  throw Velora::Exception(Velora::string(u"Attempted to compare a non-string field to a string"), kFunction, line);
}

}  // namespace

template <>
MatchResult MailComparer<Velora::string>::IsMatch(const MailRow& row) {
  if (m_field.caselessEqual(Fields().sender)) return MatchIf(Holds(m_operator, TextAt(row, kSenderColumn), m_value));
  if (m_field.caselessEqual(Fields().senderAddress)) {
    const Velora::string address = TextAt(row, kSenderAddressColumn);
    Velora::string quoted = address;
    quoted.findreplace(u"\"", u"\\\"");
    return MatchIf(Holds(m_operator, address, m_value) || Holds(m_operator, quoted, m_value) ||
                   Holds(m_operator, MailMessage::GetRawAddress(address), m_value));
  }
  if (m_field.caselessEqual(Fields().subject)) return MatchIf(SubjectHolds(m_operator, TextAt(row, kSubjectColumn), m_value));
  if (m_field.caselessEqual(Fields().receiver)) {
    // An Inbox message was received by this phone, so its number decides
    // when the operator holds for it; without a number, or in Sent Items,
    // only the message can tell.
    if (!row.inInbox || row.ownNumber.length() == 0) return MatchResult::NeedsMessage;
    const int order = row.ownNumber.caselessCmp(m_value);
    return OperatorHolds(m_operator,
                         order < 0   ? -1
                         : order > 0 ? 1
                                     : 0)
               ? MatchResult::Match
               : MatchResult::NeedsMessage;
  }
  NotAString(175);
}

template <>
RowColumns MailComparer<Velora::string>::ColumnsRead() const {
  RowColumns columns;
  if (m_field.caselessEqual(Fields().sender)) columns.set(kSenderColumn);
  if (m_field.caselessEqual(Fields().senderAddress)) columns.set(kSenderAddressColumn);
  if (m_field.caselessEqual(Fields().subject)) columns.set(kSubjectColumn);
  return columns;
}

template <>
MatchResult MailComparer<Velora::string>::IsMatch(MailMessage& message) {
  if (m_field.caselessEqual(Fields().sender)) return MatchIf(Holds(m_operator, message.GetSender(), m_value));
  if (m_field.caselessEqual(Fields().senderAddress)) {
    const Velora::string address = message.GetSenderAddress();
    return MatchIf(Holds(m_operator, address, m_value) ||
                   Holds(m_operator, MailMessage::GetRawAddress(address), m_value));
  }
  if (m_field.caselessEqual(Fields().subject)) {
    // Like and UnLike search the subject, as the row test does, so that a
    // message joining a live result is judged as the first read judged it.
    if (m_operator == Operator::Like || m_operator == Operator::UnLike) {
      return MatchIf(SubjectHolds(m_operator, message.GetSubject(), m_value));
    }
    return MatchIf(Holds(m_operator, message.GetBody(), m_value));
  }
  if (m_field.caselessEqual(Fields().receiver)) {
    // A message without a receiver is nobody's.
    const Velora::string receiver = message.GetReceiver();
    return MatchIf(receiver.length() != 0 && Holds(m_operator, receiver, m_value));
  }
  NotAString(240);
}

template class MailComparer<Velora::string>;

}  // namespace Velora::database
