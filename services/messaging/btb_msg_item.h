// One message of the outside MMS client's inbox as scripts see it: a copyable
// value, made by the MMS service from the client's records or by a script.
// Its actions go to the client (platform/mms): opening and deleting through
// the client's database library, replying, showing the inbox and composing
// through its program.
#pragma once

#include <cstdint>

#include "foundation/strings/bstring.h"
#include "services/common/time/time.h"

namespace Velora::database {

// The client's message kinds; the service copies them and reads none.
struct BtbMsgType {
  enum Value : int32_t { VMail = 95, SMS = 130, URL_SMS = 133, MMS = 135, VTMail = 137 };
};

class TBtbMsgItem {
 public:
  Velora::string Key;
  // The sender's name, or the address when the client has no name.
  Velora::string Sender;
  // Where a reply goes.
  Velora::string m_senderAddress;
  Velora::string Content;
  Velora::Services::Time RecvTime;  // UTC
  int32_t Type = 0;

  void Open() const;
  // The list is left alone: the client's deletion flag makes its owners reload.
  void Delete() const;
  // The client's composer, addressed to the sender.
  void Reply() const;

  static void OpenInbox();
  static void Compose();
};

}  // namespace Velora::database
