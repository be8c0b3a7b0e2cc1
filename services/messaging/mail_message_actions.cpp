/*
 * Carries out what a script asks of a message outside the store's properties: showing it in the
 * shell, forwarding it, and answering it by SMS or MMS. SMS forwarding and SMS replies start the
 * configured messaging program with "-service SMS" and one field argument. MMS forwarding goes to
 * the transport library's export. MMS replies go through MailComposeMessage, using the device's
 * composer settings from the registry. The message type and texts come from the header getters,
 * which fetch on first use.
 */
#include <string>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/ce/errors.h"
#include "platform/ce/kernel/companion_library.h"
#include "platform/ce/kernel/process.h"
#include "platform/ce/registry/registry.h"
#include "platform/mapi/compose.h"
#include "platform/mapi/mail_actions.h"
#include "platform/mms/transport_abi.h"
#include "services/common/shell_navigation.h"
#include "services/messaging/configured_programs.h"
#include "services/messaging/mail_message.h"

namespace Velora::database {
namespace {

constexpr char16_t kInboxSettingsKey[] = u"Software\\Microsoft\\Inbox\\Settings\\OEM";
constexpr char16_t kMmsComposerKey[] = u"SOFTWARE\\ArcSoft\\ArcSoft MMS UA\\Config\\UI";
// The composer's fields as the phone's record held them, terminator included.
constexpr size_t kRecipientCapacity = 260;
constexpr size_t kSubjectCapacity = 128;
constexpr UINT kSettingCapacity = 260;

// Keeps at most capacity - 1 characters, leaving room for the terminator: with capacity 128, a
// 130-character subject becomes 127 characters.
std::u16string Cut(std::u16string text, size_t capacity) {
  if (text.size() >= capacity) text.resize(capacity - 1);
  return text;
}

std::u16string Setting(const char16_t* name) {
  char16_t value[kSettingCapacity] = {};
  // A missing or unreadable setting gives an empty string.
  if (FAILED(RegistryGetString(HKEY_LOCAL_MACHINE, kMmsComposerKey, name, value, kSettingCapacity))) return {};
  return value;
}

// The transport library's forwarding export, valid while `transport` lives;
// null, after the debug line that says what is missing, when there is none.
MmsForwardMsgWithUI ForwardExport(const ce::CompanionLibraryUse& transport) {
  // The library is loaded by the caller's CompanionLibraryUse; the export found here may be used
  // only while that object is in scope.
  if (!transport.Loaded()) {
    OutputDebugStringW(u"[Velora] Load MMSTransport.Dll failed.\r\n");
    return nullptr;
  }
  const auto forward = reinterpret_cast<MmsForwardMsgWithUI>(transport.Find(mms::kForwardExport));
  if (forward == nullptr) OutputDebugStringW(u"[Velora] ArcSoft does not support ForwardMsgWithUI().\r\n");
  return forward;
}

}  // namespace

// MMS and other types fire no navigation event but are still shown by MailDisplayMessage.
void MailMessage::ShowMessageInShell() {
  switch (GetMessageType()) {
    case MessageType::Email: Services::OnNavigateToEvent().Fire(Services::ShellLocation_EmailReadMessage); break;
    case MessageType::SMS: Services::OnNavigateToEvent().Fire(Services::ShellLocation_MessagingReadMessage); break;
    default: break;
  }
  MailDisplayMessage(Id());
}

void MailMessage::StartMessagingProgram(const std::u16string& field, const std::u16string& text) {
  // With no messaging program configured, nothing is started and nothing reports it.
  const auto program = ConfiguredProgram(kMessagingProgram);
  if (!program) return;
  // The text is one argument of its own, whatever quotes or backslashes it
  // holds: it can never add arguments of its own.
  const std::vector<std::u16string> arguments = {u"-service", u"SMS", field, text};
  StartProgramWithArguments(program->c_str(), arguments, 0);
}

bool MailMessage::Forwardable() {
  switch (GetMessageType()) {
    case MessageType::SMS: return ConfiguredProgram(kMessagingProgram).has_value();
    case MessageType::MMS: {
      // The library is loaded just to look for the export and is released when this block ends.
      const ce::CompanionLibraryUse transport(mms::kTransportLibrary);
      return ForwardExport(transport) != nullptr;
    }
    default: return false;
  }
}

void MailMessage::Forward() {
  switch (GetMessageType()) {
    case MessageType::SMS: {
      // The subject is used first, and the body is read only when the subject is empty.
      Velora::string text = GetSubject();
      if (text.length() == 0) text = GetBody();
      StartMessagingProgram(u"-body", std::u16string(text.view()));
      break;
    }
    case MessageType::MMS: {
      const ce::CompanionLibraryUse transport(mms::kTransportLibrary);
      // The call runs while transport is still in scope, so the library stays loaded during the
      // forward; a missing export has already been logged.
      if (const MmsForwardMsgWithUI forward = ForwardExport(transport)) forward(m_id.GetData(), m_id.GetSize());
      break;
    }
    default: break;
  }
}

void MailMessage::ReplyBySMS() {
  // Only a successful read of a nonzero value counts as disabled; a missing value leaves threading
  // on.
  DWORD threadingDisabled = 0;
  if (SUCCEEDED(
          RegistryGetDWORD(HKEY_CURRENT_USER, kInboxSettingsKey, u"SMSInboxThreadingDisabled", &threadingDisabled)) &&
      threadingDisabled != 0) {
    FetchDataFromStore(false);
    StartMessagingProgram(u"-to", m_senderAddressAsStored);
  } else {
    // With threading on, the reply is made from the message's own display rather than by starting
    // the messaging program.
    MailDisplayMessage(Id());
  }
}

void MailMessage::ReplyByMMS() {
  const std::u16string messageClass = Setting(u"MMSClassName");
  const std::u16string account = Setting(u"MMSAccountName");
  // The reply goes ahead when either setting was found, and the other may then be passed as an
  // empty string.
  if (messageClass.empty() && account.empty()) return;
  // The sender address passed here is the escaped one from GetSenderAddress, cut to fit the
  // composer's recipient field.
  const std::u16string to = Cut(std::u16string(GetSenderAddress().view()), kRecipientCapacity);
  // The "RE: " prefix counts toward the subject's capacity.
  const std::u16string subject = Cut(u"RE: " + std::u16string(GetSubject().view()), kSubjectCapacity);
  MAILCOMPOSEMESSAGEINFO info{};
  info.cbSize = kMailComposeMessageInfoSize;
  info.dwCompose = MCMI_COMPOSE;
  info.pszAccount = account.c_str();
  info.pszMessageClass = messageClass.c_str();
  info.pszTo = to.c_str();
  info.pszSubject = subject.c_str();
  // Only S_OK counts as success; any other result, including another success code, is logged as a
  // failure.
  if (MailComposeMessage(&info) != S_OK) OutputDebugStringW(u"[Velora][Messaging] Fail to reply MMS.\r\n");
}

}  // namespace Velora::database
