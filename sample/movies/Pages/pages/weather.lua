-- The weather page. When shown it makes a weather object and searches the
-- cities for the text in the permanent store's "Weather.SampleSearch"
-- (default "Lon"), telling on the error stream
-- "weather search TEXT: N FIRSTNAME FIRSTCODE". Enter asks for the first
-- city's forecast and the 0 key the same forced; each answer tells
-- "weather forecast CODE failed=BOOL CONDITION POINTS" (the current
-- condition and the number of periods of the cached forecast, "-" when
-- there is none). The 8 key cancels the page's requests ("weather cancelled").
require "weather_svc"

local clip = ...
local weather = nil
local first = nil

local keys = {enter = 13, zero = 48, eight = 56}

local function report(failed, city)
  local forecast = weather:GetForecast(city)
  local condition = forecast and forecast.currentConditions.conditionString or "-"
  local points = forecast and tostring(forecast.forecast:size()) or "-"
  io.stderr:write(string.format("weather forecast %s failed=%s %s %s\n", city.accuweatherCode, tostring(failed),
                                condition, points))
end

function clip:OnReady()
  weather = AccuWeather(_application:GetScopedLog("Weather"), _application.Store)
  local text = _application.Store:GetStringValue(Lifetime_Permanent, "Weather.SampleSearch")
  if text == "" then text = "Lon" end
  local found = weather:SearchCities(text)
  local count = found and found:GetCount() or 0
  if count > 0 then first = weather:GetCityFromCode(found:GetItem(0).accuweatherCode) end
  io.stderr:write(string.format("weather search %s: %d %s %s\n", text, count, first and first.cityName or "-",
                                first and first.accuweatherCode or "-"))
end

function clip:OnKey(type, code)
  local mine = code == keys.enter or code == keys.zero or code == keys.eight
  if type ~= 1 or weather == nil then return mine end
  if (code == keys.enter or code == keys.zero) and first ~= nil then
    weather:BeginGetForecast(first, code == keys.zero, report)
  elseif code == keys.eight then
    weather:CancelAllRequests()
    io.stderr:write("weather cancelled\n")
  end
  return mine
end
