// A switch of the communications screen (flight mode, phone, Bluetooth,
// Wi-Fi, push e-mail) with the conditions on the phone's state under which it
// can be used, evaluated in order.
#pragma once

#include <cstdint>
#include <vector>

#include "services/machine_status/shared_vector_collection.h"

namespace Velora::Services::CommunicationsSettings {

struct SettingType {
  enum Value : int32_t {
    NONE = 0,
    AirplaneMode = 1,
    Phone = 2,
    Bluetooth = 3,
    WiFi = 4,
    DataConnections = 5,
    MicrosoftPush = 6
  };
};

// Any 32-bit value may stand in a requirement list; one without a test here
// is always met.
struct SettingsRequirements {
  enum Value : int32_t {
    AirplaneModeOff = 0,  // flight mode is off
    InternetAccess = 1,   // Wi-Fi is on, or else the phone radio
    SyncConfigured = 2,   // synchronisation is set up (no script name)
    CellularRadioOn = 3   // the phone radio is on
  };
};

using Requirements = std::vector<SettingsRequirements::Value>;

class SettingsItemManager;

class SettingsItem {
 public:
  // What a script makes: type NONE, no requirements, not enabled.
  SettingsItem() = default;
  SettingsItem(SettingType::Value type, Requirements requirements)
      : Type(type), m_requirements(std::move(requirements)) {}

  int32_t GetType() const { return Type; }
  // Changing the list of a manager's item changes what its next evaluation
  // checks.
  Requirements& GetRequirements() { return m_requirements; }
  // The last evaluation's outcome; false until evaluated.
  bool IsEnabled() const { return m_enabled; }

  int32_t Type = SettingType::NONE;

 private:
  friend class SettingsItemManager;

  Requirements m_requirements;
  bool m_enabled = false;
};

// The manager's items, shared with it: the live items, never resized.
class SettingsItemCollection : public SharedVectorCollection<SettingsItem> {
 public:
  using SharedVectorCollection::SharedVectorCollection;
};

}  // namespace Velora::Services::CommunicationsSettings
