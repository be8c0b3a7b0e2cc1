/*
 * Registers a window class for the contact store with the given procedure and creates one hidden
 * window of it, undoing both on destruction. If creation fails, the class stays registered and the
 * handle stays null.
 */
#include "services/contacts/contact_notification_window.h"

namespace Velora::services::contacts {
namespace {

constexpr char16_t kClassName[] = u"CONTACT_DATABASE_POOM";

}  // namespace

ContactNotificationWindow::ContactNotificationWindow(WNDPROC procedure) {
  WNDCLASSW windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = procedure;
  windowClass.lpszClassName = kClassName;
  m_registered = RegisterClassW(&windowClass) != 0;
  if (!m_registered) return;
  // Never shown: where it sits and how large it is means nothing.
  m_window = CreateWindowExW(0, kClassName, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

ContactNotificationWindow::~ContactNotificationWindow() {
  if (m_window != nullptr) DestroyWindow(m_window);
  if (m_registered) UnregisterClassW(kClassName, nullptr);
}

}  // namespace Velora::services::contacts
