/*
 * Writes commands into the registry mailbox. Each Send opens the key, writes its optional value
 * through a callback, then writes the command word carrying the counter, and flushes when the
 * rules ask for it.
 */
#include "services/media/mailbox_writer.h"

#include "platform/ce/registry/registry.h"
#include "services/media/audio_manager_mailbox.h"

namespace Velora::Services::Melvane {
namespace {

// Closes the mailbox key on every way out.
struct OpenMailbox {
  // Stays null when the key cannot be opened, which Write checks before any write.
  HKEY key = nullptr;
  OpenMailbox() {
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMailboxKey, 0, 0, &key) != ERROR_SUCCESS) key = nullptr;
  }
  ~OpenMailbox() {
    if (key != nullptr) RegCloseKey(key);
  }
  OpenMailbox(const OpenMailbox&) = delete;
  OpenMailbox& operator=(const OpenMailbox&) = delete;
};

LONG WriteDword(HKEY key, const char16_t* name, DWORD value) {
  // The value goes out as its four DWORD bytes.
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

}  // namespace

template <class WriteValue>
bool MailboxWriter::Write(uint32_t code, WriteValue writeValue) {
  OpenMailbox mailbox;
  if (mailbox.key == nullptr) {
    // Under this rule a missing mailbox still uses up a counter value, so the next command carries
    // a counter one higher.
    if (rules_.countWhenKeyMissing) ++counter_;
    return false;
  }
  // The counter advances before any write, so a failed value or word write still moves it on; at
  // 65535 the uint16_t wraps to 0.
  const DWORD word = CommandWord(counter_++, code);
  if (writeValue(mailbox.key) != ERROR_SUCCESS) return false;
  if (WriteDword(mailbox.key, kCommand, word) != ERROR_SUCCESS) return false;
  // lastWord_ changes only after both the value and the word are written.
  lastWord_ = word;
  if (rules_.flush) RegFlushKey(HKEY_LOCAL_MACHINE);
  return true;
}

bool MailboxWriter::Send(uint32_t code) {
  return Write(code, [](HKEY) { return LONG{ERROR_SUCCESS}; });
}

bool MailboxWriter::Send(uint32_t code, DWORD value) {
  return Write(code, [value](HKEY key) { return WriteDword(key, kCommandValue, value); });
}

bool MailboxWriter::Send(uint32_t code, std::u16string_view text) {
  // The copy supplies the terminator the registry size counts: "ab" is written as 6 bytes.
  const std::u16string terminated(text);
  return Write(code, [&terminated](HKEY key) {
    return RegSetValueExW(key,
                          kCommandValueString,
                          0,
                          REG_SZ,
                          reinterpret_cast<const BYTE*>(terminated.c_str()),
                          static_cast<DWORD>((terminated.size() + 1) * sizeof(char16_t)));
  });
}

}  // namespace Velora::Services::Melvane
