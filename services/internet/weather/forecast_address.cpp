/*
 * Builds forecast addresses from a template. ReadDeviceTemplate reads the device's template from
 * the registry, and ForecastAddress splices a percent-encoded city code into its first "%ls".
 * TemplateForLog renders a template for logs, and both URL paths mark the access-code query key as
 * secret.
 */
#include "services/internet/weather/forecast_address.h"

#include "foundation/io/registry_key.h"
#include "foundation/url/percent_encode.h"

namespace Velora::Services::Weather {
namespace {

constexpr char16_t kCodeMark[] = u"%ls";
// The length of "%ls". For example, in "a?c=%ls&d" the mark is found at 4, so the result keeps
// "a?c=", then the encoded code, then "&d".
constexpr int32_t kCodeMarkLength = 3;

zentrix::WebURL SecretAware(const Velora::string& text) {
  zentrix::WebURL url(text);
  url.SetSecretQueryKey(kAccessCodeKey);
  return url;
}

}  // namespace

Velora::string ReadDeviceTemplate() {
  RegistryKey key(HKEY_LOCAL_MACHINE, kDeviceWeatherKey);
  Velora::string addressTemplate;
  // A missing key or value gives an empty template rather than an error.
  if (!key.ReadString(kTemplateValue, addressTemplate)) return Velora::string();
  return addressTemplate;
}

std::optional<zentrix::WebURL> ForecastAddress(const Velora::string& addressTemplate, const Velora::string& code) {
  const int at = addressTemplate.find(kCodeMark);
  if (at < 0) return std::nullopt;
  return SecretAware(addressTemplate.midstr(0, at) + zentrix::PercentEncode(code) +
                     addressTemplate.mid(at + kCodeMarkLength));
}

Velora::string TemplateForLog(const Velora::string& addressTemplate) {
  return SecretAware(addressTemplate).ToLogString();
}

}  // namespace Velora::Services::Weather
