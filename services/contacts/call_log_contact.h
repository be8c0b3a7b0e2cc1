// One entry of the phone's call log as a call-log query answers it: the
// phone's record, copied whole with its texts, and the contact whose number
// it is, found when the entry was made (none without a number or a match).
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "foundation/base/optional.h"
#include "foundation/strings/bstring.h"
#include "platform/phone/call_log.h"
#include "services/common/time/time.h"
#include "services/contacts/poom_contact.h"

namespace Velora::database {

class CallLogContact {
 public:
  CallLogContact(CALLLOGENTRY entry, boost::intrusive_ptr<services::contacts::PoomContact> contact);
  virtual ~CallLogContact() = default;
  CallLogContact(const CallLogContact&) = delete;
  CallLogContact& operator=(const CallLogContact&) = delete;

  // The call's times in local time.
  Services::Time GetStartTime() const;
  Services::Time GetEndTime() const;

  bool IOMMissedCall() const { return m_Entry.iom == IOM_MISSED; }
  bool IOMIncomingCall() const { return m_Entry.iom == IOM_INCOMING; }
  bool IOMOutgoingCall() const { return m_Entry.iom == IOM_OUTGOING; }
  bool GetOutgoing() const { return (m_Entry.flags & CALLLOG_OUTGOING) != 0; }
  bool GetConnected() const { return (m_Entry.flags & CALLLOG_CONNECTED) != 0; }
  bool GetEnded() const { return (m_Entry.flags & CALLLOG_ENDED) != 0; }
  bool GetRoaming() const { return (m_Entry.flags & CALLLOG_ROAMING) != 0; }

  // Set whenever the phone recorded the text, an empty one included.
  zentrix::optional<Velora::string> GetNumber() const { return Text(m_Entry.pszNumber); }
  zentrix::optional<Velora::string> GetName() const { return Text(m_Entry.pszName); }
  zentrix::optional<Velora::string> GetNameType() const { return Text(m_Entry.pszNameType); }
  zentrix::optional<Velora::string> GetNote() const { return Text(m_Entry.pszNote); }

  // The matching contact, which stays this entry's.
  zentrix::optional<services::contacts::PoomContact*> GetPoomContact() const;

  // The times as the phone recorded them (UTC), which find the entry's record.
  FILETIME GetStartFileTime() const { return m_Entry.ftStartTime; }
  FILETIME GetEndFileTime() const { return m_Entry.ftEndTime; }

 private:
  static zentrix::optional<Velora::string> Text(const std::optional<std::u16string>& text);

  boost::intrusive_ptr<services::contacts::PoomContact> m_Contact;
  CALLLOGENTRY m_Entry;
};

}  // namespace Velora::database
