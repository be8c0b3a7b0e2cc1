// The phone's messages as the device tool reaches them: through a logon of
// the messaging interface, as the phone's own programs do. A message is
// named by its number in messages.db, the same in every process, since
// entry identifiers differ per session.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/mapi/entry_ids.h"
#include "platform/mapi/mapi.h"

namespace velora::device {

class MessagingLogon {
 public:
  MessagingLogon();
  ~MessagingLogon();
  MessagingLogon(const MessagingLogon&) = delete;
  MessagingLogon& operator=(const MessagingLogon&) = delete;

  bool ok() const { return session_ != nullptr; }
  MapiSession& session() { return *session_; }

 private:
  bool initialised_ = false;
  std::unique_ptr<MapiSession> session_;
};

struct PhoneMessage {
  int64_t number = 0;
  std::u16string store;
  mapi::Folder folder = mapi::Folder::Inbox;
  boost::intrusive_ptr<IMsgStore> storeObject;
  EntryId id;
  SRow columns;  // kMessageColumns
};

// The stores' messages (only those of `store`, only of `folder` when given),
// newest first; nullopt when messages.db cannot be read, with `*error`
// saying why (the full disk, access denied ...).
std::optional<std::vector<PhoneMessage>> ListPhoneMessages(MapiSession& session,
                                                           const std::optional<std::u16string>& store,
                                                           std::optional<mapi::Folder> folder, DWORD* error);

// A message looked up by its number. A read that failed (`error` set) tells
// nothing of whether the message is there, so it is never said missing then.
struct MessageLookup {
  std::optional<PhoneMessage> message;  // nullopt: none has the number, or the read failed
  DWORD error = ERROR_SUCCESS;
};
MessageLookup FindPhoneMessage(MapiSession& session, int64_t number);
// The folder of `store` the message lives in, opened.
boost::intrusive_ptr<IMAPIFolder> OpenFolderOf(const PhoneMessage& message);

// A number a message can have; nullopt for anything else.
std::optional<int64_t> ParseMessageNumber(const std::string& word);
// One line of output: UTF-8, with a backslash, a tab and a line break shown
// as \\, \t and \n.
std::string OneLine(std::u16string_view text);

}  // namespace velora::device
