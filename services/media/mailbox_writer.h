// One writer of the audio manager's mailbox with its own 16-bit command
// counter. A command's value is written before its word, so that the audio
// manager, woken by the change of "command", never reads the value of the
// command before.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/ce/types.h"

namespace Velora::Services::Melvane {

class MailboxWriter {
 public:
  // The two writers differ in what a missing mailbox does to the counter and
  // in whether they flush the registry after the word.
  struct Rules {
    bool countWhenKeyMissing;
    bool flush;
  };

  explicit MailboxWriter(Rules rules) : rules_(rules) {}

  // False when the mailbox cannot be opened or a write fails; the counter has
  // moved on unless the key was missing and the rules keep it then.
  bool Send(uint32_t code);
  bool Send(uint32_t code, DWORD value);
  bool Send(uint32_t code, std::u16string_view text);

  // The counter the next command will carry.
  uint16_t Counter() const { return counter_; }
  // The word the last command carried (0 before the first).
  DWORD LastWord() const { return lastWord_; }

 private:
  template <class WriteValue>
  bool Write(uint32_t code, WriteValue writeValue);

  Rules rules_;
  uint16_t counter_ = 0;
  DWORD lastWord_ = 0;
};

}  // namespace Velora::Services::Melvane
