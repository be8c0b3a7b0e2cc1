/*
 * Reads the three identity values only while a RadioGate holds the radio open. The gate loads the
 * radio library, checks the four entry points it needs and opens port 1; if any of that fails,
 * every field stays empty. MEID and NAI come from the registry through fixed-size buffers. The
 * number comes from the machine status and is cut to 255 units. Each value is written to the debug
 * output masked by LastFourOnly.
 */
#include "operators/corrak/bootstrap_identity.h"

#include <array>
#include <string>

#include "platform/ce/debug_output.h"
#include "platform/ce/registry/registry.h"
#include "platform/ril/ril.h"
#include "platform/ril/ril_library.h"
#include "services/machine_status/machine_status.h"

namespace Velora::Services::CorrakBootstrap {
namespace {

constexpr char16_t kPhoneInfoKey[] = u"Software\\Zeq\\PhoneInfo";
constexpr DWORD kRadioPort = 1;
constexpr DWORD kAllNotifications = 0x00FF0000;
// Room for the value and its terminator, as the phone's own buffers have.
constexpr UINT kMeidUnits = 32;
constexpr UINT kNaiUnits = 96;
// The number is cut to this many UTF-16 units before it is logged or posted.
constexpr int32_t kMsisdnLimit = 255;

using Initialize = HRESULT (*)(DWORD, RILRESULTCALLBACK, RILNOTIFYCALLBACK, DWORD, DWORD, HRIL*);
using Deinitialize = HRESULT (*)(HRIL);

void IgnoreResult(DWORD, HRESULT, const void*, DWORD, DWORD) {}
void IgnoreNotification(DWORD, const void*, DWORD, DWORD) {}

// The radio, open while the object lives; none when it cannot be opened.
class RadioGate {
 public:
  RadioGate() {
    library_ = LoadLibraryW(u"ril.dll");
    if (library_ == nullptr) return;
    auto initialize = reinterpret_cast<Initialize>(GetProcAddressW(library_, u"RIL_Initialize"));
    deinitialize_ = reinterpret_cast<Deinitialize>(GetProcAddressW(library_, u"RIL_Deinitialize"));
    // RIL_GetUserIdentity and RIL_DevSpecific are not called here, but a library lacking either
    // counts as a radio that cannot be used.
    const bool complete = initialize != nullptr && deinitialize_ != nullptr &&
                          GetProcAddressW(library_, u"RIL_GetUserIdentity") != nullptr &&
                          GetProcAddressW(library_, u"RIL_DevSpecific") != nullptr;
    if (!complete) return;
    const HRESULT opened = initialize(kRadioPort, &IgnoreResult, &IgnoreNotification, kAllNotifications, 0, &radio_);
    // A success without a handle counts as failure, and radio_ is reset so that Open() and the
    // destructor both see no radio.
    if (FAILED(opened) || radio_ == nullptr) {
      radio_ = nullptr;
      ce::WriteDebugText(u"RIL_Initialize failed\n");
      return;
    }
    ce::WriteDebugText(u"RIL_Initialize succeeded\n");
  }
  ~RadioGate() {
    // radio_ is set only after both entry points were found, so deinitialize_ is non-null here;
    // the radio is closed before its library is unloaded.
    if (radio_ != nullptr) deinitialize_(radio_);
    if (library_ != nullptr) FreeLibrary(library_);
  }
  RadioGate(const RadioGate&) = delete;
  RadioGate& operator=(const RadioGate&) = delete;

  bool Open() const { return radio_ != nullptr; }

 private:
  HMODULE library_ = nullptr;
  Deinitialize deinitialize_ = nullptr;
  HRIL radio_ = nullptr;
};

// The value, or empty with "Cannot NAME\n" written when it cannot be read.
template <UINT Units>
Velora::string ReadPhoneInfo(const char16_t* name, const char16_t* label) {
  std::array<char16_t, Units> buffer{};
  // Units includes the terminator, so a MEID buffer of 32 holds at most 31 units of value.
  if (FAILED(RegistryGetString(HKEY_LOCAL_MACHINE, kPhoneInfoKey, name, buffer.data(), Units))) {
    ce::WriteDebugText(u"Cannot " + std::u16string(label) + u"\n");
    return Velora::string();
  }
  // The value runs up to the first NUL in the buffer.
  const Velora::string value(buffer.data());
  ce::WriteDebugText(std::u16string(label) + u" : " + std::u16string(LastFourOnly(value).view()) + u" \n");
  return value;
}

}  // namespace

Velora::string LastFourOnly(const Velora::string& text) {
  std::u16string shown(text.view());
  // For "5551234567" (10 units) the first 6 become "*", giving "******4567"; text of four units or
  // fewer is shown whole.
  if (shown.size() > 4) shown.replace(0, shown.size() - 4, shown.size() - 4, u'*');
  return Velora::string(shown.c_str(), static_cast<int32_t>(shown.size()));
}

BootstrapIdentity ReadBootstrapIdentity() {
  BootstrapIdentity identity;
  const RadioGate radio;
  // Without an open radio nothing is read, not even the number, although the number does not come
  // from the radio.
  if (!radio.Open()) return identity;
  identity.meid = ReadPhoneInfo<kMeidUnits>(u"MEID", u"MEID");
  identity.msisdn = MachineStatus::GetPhoneNumber();
  // midstr keeps the first 255 units and drops the rest.
  if (identity.msisdn.length() > kMsisdnLimit) identity.msisdn = identity.msisdn.midstr(0, kMsisdnLimit);
  ce::WriteDebugText(u"MSISDN : " + std::u16string(LastFourOnly(identity.msisdn).view()) + u" \n");
  identity.nai = ReadPhoneInfo<kNaiUnits>(u"NAI_Slot1", u"NAI");
  return identity;
}

}  // namespace Velora::Services::CorrakBootstrap
