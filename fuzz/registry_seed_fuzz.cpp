// The registry seed a device is initialised from, and the value words of
// velora-device: a seed's values are written back as `reg list` prints them
// and must read again as the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/velora-device/registry_seed.h"
#include "tools/velora-device/value_text.h"

namespace {

void CheckRoundTrip(const velora::device::TypedValue& value) {
  std::string error;
  const std::string printed = velora::device::FormatData(value.type, value.data);
  const auto again = velora::device::ParseTypedValue(velora::device::TypeName(value.type), printed, &error);
  if (!again || again->type != value.type || velora::device::FormatData(again->type, again->data) != printed) {
    std::abort();
  }
  // Text is printed up to its first NUL; numbers and bytes come back whole.
  if (value.type != REG_SZ && again->data != value.data) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto keys = velora::device::ParseRegistrySeed(text, &error);
  if (keys) {
    for (const auto& key : *keys) {
      for (const auto& value : key.values) CheckRoundTrip(value.value);
    }
  }
  // The words of `reg set`: the type up to the first tab, the data after it.
  const size_t tab = text.find('\t');
  const auto value = velora::device::ParseTypedValue(
      text.substr(0, tab), tab == std::string_view::npos ? std::string_view() : text.substr(tab + 1), &error);
  if (value) CheckRoundTrip(*value);
  return 0;
}
