// PellamStatus: the phone's status as MachineStatus gives it, and the
// settings of the Pellam edition's home screen beside it: which clock it
// shows and where, the programs its tiles name with their command lines, and
// two push settings. Each setting is a watched registry value read afresh at
// every request; the clock and push settings live under the current user,
// the program paths under the machine. Only scripts create one.
#pragma once

#include <memory>

#include "foundation/io/registry_key.h"
#include "services/machine_status/machine_status.h"
#include "services/machine_status/registryvalue.h"

namespace Velora::Operators::Pellam {

struct ClockTypes {
  enum Value : unsigned int { Analog = 0, Digital = 1, None = 2 };
};

// A stored number above None is no clock the home screen knows: Analog.
ClockTypes::Value ClockTypeReader(const unsigned int& stored);

class PellamStatus : public Velora::Services::MachineStatus {
 public:
  using ClockTypeValue = Velora::Services::RegistryValue<unsigned int, ClockTypes::Value>;
  using Position = Velora::Services::RegistryValue<unsigned int, int>;
  using Text = Velora::Services::RegistryValue<Velora::string>;
  using Number = Velora::Services::RegistryValue<unsigned int>;

  PellamStatus();
  ~PellamStatus() override;

 private:
  // Declared before the values, which are built from them.
  std::shared_ptr<RegistryKey> m_userKey;
  std::shared_ptr<RegistryKey> m_machineKey;

 public:
  // The clock type and the program paths and arguments are the edition's to
  // set: SetValue writes nothing on them.
  ClockTypeValue ClockType{m_userKey, u"ClockType", &ClockTypeReader};
  Position AnalogXPosition{m_userKey, u"AnalogXPosition"};
  Position AnalogYPosition{m_userKey, u"AnalogYPosition"};
  Position DigitalXPosition{m_userKey, u"DigitalXPosition"};
  Position DigitalYPosition{m_userKey, u"DigitalYPosition"};
  Text CallPlanPath{m_machineKey, u"CallPlanPath", &Velora::Services::IdentityReader<Velora::string>};
  Text CallPlanArguments{m_machineKey, u"CallPlanArguments", &Velora::Services::IdentityReader<Velora::string>};
  Text DeviceStatusPath{m_machineKey, u"DeviceStatusPath", &Velora::Services::IdentityReader<Velora::string>};
  Text DeviceStatusArguments{m_machineKey, u"DeviceStatusArguments", &Velora::Services::IdentityReader<Velora::string>};
  Text HomeSettingsPath{m_machineKey, u"HomeSettingsPath", &Velora::Services::IdentityReader<Velora::string>};
  Text HomeSettingsArguments{m_machineKey, u"HomeSettingsArguments", &Velora::Services::IdentityReader<Velora::string>};
  Text SearchPath{m_machineKey, u"SearchPath", &Velora::Services::IdentityReader<Velora::string>};
  Text SearchArguments{m_machineKey, u"SearchArguments", &Velora::Services::IdentityReader<Velora::string>};
  Text RecentEventsPath{m_machineKey, u"RecentEventsPath", &Velora::Services::IdentityReader<Velora::string>};
  Text RecentEventsArguments{m_machineKey, u"RecentEventsArguments", &Velora::Services::IdentityReader<Velora::string>};
  Number RunPush{m_userKey, u"RunPush"};
  Number PushOffer{m_userKey, u"PushOffer"};
};

}  // namespace Velora::Operators::Pellam
