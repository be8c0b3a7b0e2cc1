// The radio's cell broadcast text: received on the radio's thread, kept and
// announced on the UI thread.
#include <cstring>
#include <string>

#include "application/app/application.h"

namespace Velora {
namespace {

constexpr DWORD kBroadcastNotification = 0x80000004;

void IgnoreResult(DWORD, HRESULT, const void*, DWORD, DWORD) {}

// The radio's thread. The receiver is closed before the application goes,
// and the instance is cleared before that, so a late broadcast finds none.
void OnRadioNotify(DWORD code, const void* data, DWORD size, DWORD) {
  Application* application = Application::TryInstance();
  if (application == nullptr || data == nullptr) return;
  std::u16string text(size / sizeof(char16_t), u'\0');
  std::memcpy(text.data(), data, text.size() * sizeof(char16_t));
  application->OnRadioNotification(code, text.c_str());
}

}  // namespace

void Application::OpenBroadcastReceiver() {
  if (m_store->GetIntValue(Services::Lifetime_Permanent, u"EnableBroadcastMsg") != 1) return;
  HRIL radio = nullptr;
  if (SUCCEEDED(RIL_Initialize(1, &IgnoreResult, &OnRadioNotify, RIL_NCLASS_DEVSPECIFIC, 0, &radio))) m_ril = radio;
}

void Application::CloseBroadcastReceiver() {
  if (m_ril == nullptr) return;
  RIL_Deinitialize(m_ril);
  m_ril = nullptr;
}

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
