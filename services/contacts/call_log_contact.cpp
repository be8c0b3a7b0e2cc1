/*
 * Builds a call-log entry from the phone's record and its matched contact. It turns the record's
 * UTC times into local Time values and its optional texts into Velora strings.
 */
#include "services/contacts/call_log_contact.h"

namespace Velora::database {

CallLogContact::CallLogContact(CALLLOGENTRY entry, boost::intrusive_ptr<services::contacts::PoomContact> contact)
    : m_Contact(std::move(contact)), m_Entry(std::move(entry)) {}

Services::Time CallLogContact::GetStartTime() const { return Services::Time(m_Entry.ftStartTime).ToLocal(); }

Services::Time CallLogContact::GetEndTime() const { return Services::Time(m_Entry.ftEndTime).ToLocal(); }

zentrix::optional<services::contacts::PoomContact*> CallLogContact::GetPoomContact() const {
  if (!m_Contact) return {};
  return m_Contact.get();
}

zentrix::optional<Velora::string> CallLogContact::Text(const std::optional<std::u16string>& text) {
  if (!text) return {};
  // Passing the length keeps a recorded empty text set rather than missing.
  return Velora::string(text->data(), static_cast<int32_t>(text->size()));
}

}  // namespace Velora::database
