// The contact store's hidden window, class and name "CONTACT_DATABASE_POOM":
// the store logs on with it, so that the phone's change messages reach the
// UI thread. Registered and created with the object, destroyed and
// unregistered with it; no window when the class cannot be registered.
#pragma once

#include "platform/ce/windows/windows.h"

namespace Velora::services::contacts {

class ContactNotificationWindow {
 public:
  explicit ContactNotificationWindow(WNDPROC procedure);
  ~ContactNotificationWindow();
  ContactNotificationWindow(const ContactNotificationWindow&) = delete;
  ContactNotificationWindow& operator=(const ContactNotificationWindow&) = delete;

  HWND handle() const { return m_window; }

 private:
  bool m_registered = false;
  HWND m_window = nullptr;
};

}  // namespace Velora::services::contacts
