// Which switches of the communications screen can be used now. The manager
// keeps one enabled flag per item, evaluated from its own machine-status
// object, and fires OnEnabledChanged with an item's type whenever that flag
// changes. Five watched values (flight mode, phone radio, Wi-Fi, data radio,
// synchronisation set up) each lead to a full evaluation on the UI thread;
// the value is read again there, so changes that cancel out before the
// evaluation runs fire nothing.
#pragma once

#include <array>
#include <boost/intrusive_ptr.hpp>
#include <memory>
#include <vector>

#include "foundation/events/event.h"
#include "platform/ce/registry/registry_notify.h"
#include "services/machine_status/communications/settings_item.h"
#include "services/machine_status/machine_status.h"

namespace Velora::Services::CommunicationsSettings {

class SettingsItemManager {
 public:
  // Builds the five items (flight mode, phone, Bluetooth, Wi-Fi, push
  // e-mail), watches the five values and evaluates once, firing for every
  // item enabled now (before anybody can listen). Throws when no dispatcher
  // is registered.
  SettingsItemManager();
  // Closes the five watches, then cancels evaluations still queued, so that
  // none runs on the destroyed manager.
  ~SettingsItemManager();
  SettingsItemManager(const SettingsItemManager&) = delete;
  SettingsItemManager& operator=(const SettingsItemManager&) = delete;

  zentrix::event<void(int32_t)> OnEnabledChanged;

  // The manager's live items; the collection keeps them after the manager.
  boost::intrusive_ptr<SettingsItemCollection> GetAllSettingsItems();
  // The flag of the first item of that type; false when there is none.
  bool GetEnabled(int32_t type) const;
  // Evaluates every item in order and fires for each whose flag changed,
  // before going on to the next. UI thread.
  void UpdateEnabledStates();

 private:
  static constexpr size_t kWatchedValues = 5;

  bool IsMet(SettingsRequirements::Value requirement) const;
  // The platform's thread: posts an evaluation under the manager's id.
  static void OnWatchedValueChanged(HREGNOTIFY, void* manager, const BYTE*, DWORD);

  std::shared_ptr<std::vector<SettingsItem>> m_items;
  std::array<HREGNOTIFY, kWatchedValues> m_notifications{};
  MachineStatus m_status;
  const int32_t m_ownerId;
};

}  // namespace Velora::Services::CommunicationsSettings
