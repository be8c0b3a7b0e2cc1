/*
 * Keeps each communications switch's enabled flag in step with the phone's state. The constructor
 * builds the fixed items, registers a registry watch on each of five status values with this
 * manager as context, and evaluates once. Each change notice arrives on the platform's thread and
 * is only posted, under the manager's owner id, so that UpdateEnabledStates runs on the UI thread.
 * The destructor closes the watches and cancels the queued work for that id.
 */
#include "services/machine_status/communications/settings_item_manager.h"

#include "foundation/dispatch/dispatcher.h"
#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/velora_assert.h"

namespace Velora::Services::CommunicationsSettings {
namespace {

// The order here is the order of evaluation and of firing. The flight-mode item has no
// requirements, so it is enabled after the first evaluation.
std::vector<SettingsItem> MakeItems() {
  using R = SettingsRequirements;
  return {
      {SettingType::AirplaneMode, {}},
      {SettingType::Phone, {R::AirplaneModeOff}},
      {SettingType::Bluetooth, {R::AirplaneModeOff}},
      {SettingType::WiFi, {R::AirplaneModeOff}},
      {SettingType::MicrosoftPush, {R::InternetAccess, R::SyncConfigured, R::AirplaneModeOff}},
  };
}

}  // namespace

SettingsItemManager::SettingsItemManager()
    : m_items(std::make_shared<std::vector<SettingsItem>>(MakeItems())),
      m_ownerId(Dispatcher::Instance().NewOwnerId()) {
  const std::array<const MachineStatus::DwordBool*, kWatchedValues> watched = {&m_status.FlightModeOff,
                                                                               &m_status.PhoneRadioOn,
                                                                               &m_status.WifiOn,
                                                                               &m_status.DataRadioOn,
                                                                               &m_status.SyncConfigured};
  for (size_t i = 0; i < kWatchedValues; ++i) {
    // m_notifications[i] holds the watch for watched[i], and the destructor closes it.
    watched[i]->RegisterNotification(&SettingsItemManager::OnWatchedValueChanged, this, &m_notifications[i]);
  }
  UpdateEnabledStates();
}

SettingsItemManager::~SettingsItemManager() {
  for (HREGNOTIFY& notification : m_notifications) {
    if (notification != nullptr) RegistryCloseNotification(notification);
    notification = nullptr;
  }
  // TryInstance lets the manager be destroyed even when no dispatcher is registered any more.
  if (Dispatcher* dispatcher = Dispatcher::TryInstance()) dispatcher->Cancel(m_ownerId);
}

boost::intrusive_ptr<SettingsItemCollection> SettingsItemManager::GetAllSettingsItems() {
  return boost::intrusive_ptr<SettingsItemCollection>(new SettingsItemCollection(m_items));
}

bool SettingsItemManager::GetEnabled(int32_t type) const {
  for (const SettingsItem& item : *m_items) {
    if (item.Type == type) return item.m_enabled;
  }
  return false;
}

bool SettingsItemManager::IsMet(SettingsRequirements::Value requirement) const {
  switch (requirement) {
    case SettingsRequirements::AirplaneModeOff: return m_status.FlightModeOff.GetValue();
    case SettingsRequirements::InternetAccess: return m_status.WifiOn.GetValue() || m_status.PhoneRadioOn.GetValue();
    case SettingsRequirements::SyncConfigured: return m_status.SyncConfigured.GetValue();
    case SettingsRequirements::CellularRadioOn: return m_status.PhoneRadioOn.GetValue();
  }
  // Reached for values outside the four cases, which counts them as met.
  return true;
}

void SettingsItemManager::UpdateEnabledStates() {
  VELORA_ASSERT(OnUiThread());
  for (SettingsItem& item : *m_items) {
    bool enabled = true;
    for (const SettingsRequirements::Value requirement : item.m_requirements) {
      // For example, take push e-mail with Wi-Fi off, the phone radio on and no synchronisation
      // set up. InternetAccess is met and SyncConfigured is not, so the loop stops and
      // AirplaneModeOff is never read.
      enabled = IsMet(requirement);
      if (!enabled) break;
    }
    if (enabled == item.m_enabled) continue;
    item.m_enabled = enabled;
    // Because the event fires inside the loop, a handler sees later items still holding their old
    // flags.
    OnEnabledChanged.Fire(item.Type);
  }
}

void SettingsItemManager::OnWatchedValueChanged(HREGNOTIFY, void* manager, const BYTE*, DWORD) {
  auto* self = static_cast<SettingsItemManager*>(manager);
  // The lambda keeps only the raw pointer. The destructor's Cancel on m_ownerId is what keeps
  // queued evaluations from running on a destroyed manager.
  Dispatcher::Post(self->m_ownerId, [self] { self->UpdateEnabledStates(); });
}

}  // namespace Velora::Services::CommunicationsSettings
