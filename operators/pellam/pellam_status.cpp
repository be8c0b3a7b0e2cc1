/*
 * Opens the Pellam settings path under both user and machine, and maps stored clock numbers to
 * known types.
 */
#include "operators/pellam/pellam_status.h"

namespace Velora::Operators::Pellam {

namespace {
constexpr char16_t kSettingsKey[] = u"Software\\Zeq\\Velora\\Pellam";
}  // namespace

ClockTypes::Value ClockTypeReader(const unsigned int& stored) {
  // 1 reads Digital and 2 None; 7 falls back to Analog.
  return stored <= ClockTypes::None ? static_cast<ClockTypes::Value>(stored) : ClockTypes::Analog;
}

PellamStatus::PellamStatus()
    : m_userKey(std::make_shared<RegistryKey>(HKEY_CURRENT_USER, kSettingsKey)),
      m_machineKey(std::make_shared<RegistryKey>(HKEY_LOCAL_MACHINE, kSettingsKey)) {}

PellamStatus::~PellamStatus() = default;

}  // namespace Velora::Operators::Pellam
