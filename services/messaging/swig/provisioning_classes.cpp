/*
 * Exposes e-mail account provisioning to scripts. Each TPellamMail method is wrapped by a free
 * function that takes the provider as a 32-bit number and casts it to MailProvider before calling
 * the account method. MailProvider itself is declared with an empty list of named values.
 */
#include "services/messaging/swig/provisioning_classes.h"

#include <span>
#include <utility>

#include "services/messaging/pellam_mail.h"

namespace Velora::database::bindings {
namespace {

using velora::swig::Function;

// A script passes the provider as a number, which may be no provider.
MailProvider Provider(int32_t number) { return static_cast<MailProvider>(number); }

// Any number passes through the cast unchanged, with no range check here.
Velora::string GetEmailAddress(TPellamMail& mail, int32_t provider) { return mail.GetEmailAddress(Provider(provider)); }
Velora::string GetDisplayName(TPellamMail& mail, int32_t provider) { return mail.GetDisplayName(Provider(provider)); }
Velora::string CreateAccount(TPellamMail& mail, int32_t provider, const Velora::string& user,
                             const Velora::string& password) {
  // The password only goes in; the account call's string result is what the script gets back.
  return mail.CreateAccount(Provider(provider), user, password);
}
bool DeleteAccount(TPellamMail& mail, int32_t provider) { return mail.DeleteAccount(Provider(provider)); }

}  // namespace

void DeclareProvisioningClasses(velora::swig::Module& m) {
  m.Enumeration<MailProvider>(
      "MailProvider", "Velora::database::MailProvider", std::span<const std::pair<const char*, MailProvider>>());
  m.Class<TPellamMail>("TPellamMail", "Velora::database::TPellamMail")
      .Constructor<>()
      .Method("GetEmailAddress", Function<&GetEmailAddress>)
      .Method("GetDisplayName", Function<&GetDisplayName>)
      .Method("CreateAccount", Function<&CreateAccount>)
      .Method("DeleteAccount", Function<&DeleteAccount>);
}

}  // namespace Velora::database::bindings
