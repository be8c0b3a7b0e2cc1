// One mail account as scripts list it: a message store the user sees as an
// account, by the display name the mail store opens it by.
#pragma once

#include <cstdint>

#include "foundation/strings/bstring.h"

namespace Velora::database {

class MailAccount {
 public:
  // The store table gives no unread count: every account answers -1.
  MailAccount(Velora::string name, Velora::string transport)
      : m_name(std::move(name)), m_transport(std::move(transport)) {}
  MailAccount(const MailAccount&) = default;
  MailAccount& operator=(const MailAccount&) = default;
  virtual ~MailAccount() = default;

  Velora::string GetAccountName() const { return m_name; }
  int32_t GetUnreadMessages() const { return m_unreadMessages; }
  // The store's transport provider, as the platform names it.
  Velora::string GetTransport() const { return m_transport; }

 private:
  Velora::string m_name;
  int32_t m_unreadMessages = -1;
  Velora::string m_transport;
};

}  // namespace Velora::database
