// The radio's cell broadcast text: received on the radio's thread, kept and
// announced on the UI thread.
#include "application/app/application.h"

namespace Velora {
namespace {

constexpr DWORD kBroadcastNotification = 0x80000004;

}  // namespace

void Application::OnRadioNotification(DWORD code, const char16_t* text) {
  if (code != kBroadcastNotification || text == nullptr || text[0] == u'\0') return;
  Velora::string trimmed(text);
  trimmed.ltrim(u" ");
  trimmed.rtrim(u" ");
  Dispatcher::Post(m_broadcastOwner, [this, trimmed] { ReceiveBroadcast(trimmed); });
}

void Application::ReceiveBroadcast(const Velora::string& text) {
  m_broadcastMessage = text;
  m_broadcastMessageLength = text.length();
  OnBroadcastMessageChanged.Fire();
}

}  // namespace Velora
