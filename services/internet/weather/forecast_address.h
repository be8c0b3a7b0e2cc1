// Where a city's forecast is asked for: a template with one "%ls" that takes
// the city's provider code. The device configures the server (HKLM
// "Software\Velora\Device\Weather" "Template", with its host and access
// code); the permanent store value "Weather.ServerURLOverride", when not
// empty, replaces it.
#pragma once

#include <optional>

#include "foundation/strings/bstring.h"
#include "foundation/url/web_url.h"

namespace Velora::Services::Weather {

inline constexpr char16_t kDeviceWeatherKey[] = u"Software\\Velora\\Device\\Weather";
inline constexpr char16_t kTemplateValue[] = u"Template";
inline constexpr char16_t kServerUrlOverride[] = u"Weather.ServerURLOverride";
// The query key of the server's access code, which never reaches a log line.
inline constexpr char16_t kAccessCodeKey[] = u"ac";

// The device's template; empty when the device has none.
Velora::string ReadDeviceTemplate();

// The template with its first "%ls" replaced by the percent-encoded code;
// every other "%" stays as it is. None when the template has no "%ls".
std::optional<zentrix::WebURL> ForecastAddress(const Velora::string& addressTemplate, const Velora::string& code);

// The template as a log line may show it: the access code masked.
Velora::string TemplateForLog(const Velora::string& addressTemplate);

}  // namespace Velora::Services::Weather
