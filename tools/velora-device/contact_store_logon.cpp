#include "tools/velora-device/contact_store_logon.h"

#include "tools/velora-device/command_errors.h"

namespace velora::device {

boost::intrusive_ptr<pim::Application> LogOnToContacts(HWND window, std::string* failure) {
  boost::intrusive_ptr<pim::Application> application;
  HRESULT result = pim::Application::Create(&application);
  if (SUCCEEDED(result)) result = application->Logon(window);
  if (SUCCEEDED(result)) return application;
  *failure = "cannot open the contact store" + StoreResultReason(result);
  return nullptr;
}

}  // namespace velora::device
