-- The communications settings page. Key 1 switches flight mode and key 2
-- Wi-Fi, each only while its switch can be used now; key 3 previews the first
-- ring tone the phone offers and key 0 stops the preview. The switches the
-- page offers are kept in the permanent store as "SettingsPageEnabled" (the
-- enabled setting types, comma-separated), where velora-device reg get shows
-- them.
require "machine_status_svc"

local clip = ...
local status = MachineStatus()
local settings = SettingsItemManager()
local tones = RingToneManager()

local function publish()
  local enabled = {}
  for _, type in ipairs({SettingType_AirplaneMode, SettingType_Phone, SettingType_Bluetooth, SettingType_WiFi,
                         SettingType_MicrosoftPush}) do
    if settings:GetEnabled(type) then table.insert(enabled, tostring(type)) end
  end
  _application.Store:SetStringValue(Lifetime_Permanent, "SettingsPageEnabled", table.concat(enabled, ","))
end

local function toggle(property)
  property.Value = not property.Value
end

settings.OnEnabledChanged:Connect(publish)
publish()

-- The settings follow the radios for as long as they live, and the listener
-- keeps them alive: it leaves with the page, or every showing would publish
-- every change again.
local request = _request
request.NavigateOutTo:Connect(function()
  settings.OnEnabledChanged:Disconnect(publish)
  request:NavigateComplete()
end)

function clip:OnKey(type, code)
  if type ~= 1 then return false end
  if code == 49 then
    if settings:GetEnabled(SettingType_AirplaneMode) then toggle(status.FlightModeOff) end
    return true
  elseif code == 50 then
    if settings:GetEnabled(SettingType_WiFi) then toggle(status.WifiOn) end
    return true
  elseif code == 51 then
    local all = tones:GetAllRingtones()
    if all:GetCount() > 0 then tones:PlayRingtone(all:GetItem(0)) end
    return true
  elseif code == 48 then
    tones:StopPlayingRingtone()
    return true
  end
  return false
end
