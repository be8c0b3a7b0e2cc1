// The phone number of the cellular line, from the telephony interface.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/ril/tapi.h"
#include "services/machine_status/machine_status.h"

namespace Velora::Services {
namespace {

constexpr DWORD kVersion = 0x00020000;
constexpr size_t kMaxNumber = 4096;
constexpr DWORD kFirstCapsSize = 512;

// A capability record in a buffer that grows to the size the platform asks
// for. DWORD-aligned, as the platform writes DWORD fields.
template <class Caps>
class CapsBuffer {
 public:
  CapsBuffer() { Resize(kFirstCapsSize); }

  Caps* get() { return reinterpret_cast<Caps*>(words_.data()); }
  DWORD size() const { return static_cast<DWORD>(words_.size() * sizeof(DWORD)); }

  // Asks `call` until the record fits; false when it fails or cannot grow.
  template <class Call>
  bool Fill(Call call) {
    for (;;) {
      get()->dwTotalSize = size();
      if (call(get()) != 0) return false;
      const DWORD needed = get()->dwNeededSize;
      if (needed <= size()) return true;
      if (!Resize(needed)) return false;
    }
  }

  // The text the record places at offset for size bytes, when that lies
  // inside what the platform filled; at most `limit` characters, without
  // what follows a terminator.
  std::u16string Text(DWORD offset, DWORD bytes, size_t limit) {
    const DWORD used = std::min(get()->dwUsedSize, size());
    if (bytes == 0 || offset < sizeof(Caps) || offset > used || bytes > used - offset) return {};
    std::u16string text(bytes / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), reinterpret_cast<const BYTE*>(get()) + offset, text.size() * sizeof(char16_t));
    text = text.substr(0, text.find(u'\0'));
    if (text.size() > limit) text.resize(limit);
    return text;
  }

 private:
  bool Resize(DWORD bytes) {
    try {
      words_.assign((static_cast<size_t>(bytes) + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  std::vector<DWORD> words_;
};

struct LineApp {
  HLINEAPP handle = 0;
  ~LineApp() {
    if (handle != 0) lineShutdown(handle);
  }
};

}  // namespace

Velora::string MachineStatus::GetPhoneNumber() {
  LineApp app;
  LINEINITIALIZEEXPARAMS params{};
  params.dwTotalSize = sizeof params;
  params.dwOptions = LINEINITIALIZEEXOPTION_USEEVENT;
  DWORD devices = 0;
  DWORD highest = kVersion;
  if (lineInitializeEx(&app.handle, u"ExTapi_Lib", &devices, &highest, &params) != 0) {
    app.handle = 0;
    return Velora::string();
  }
  CapsBuffer<LINEDEVCAPS> lineCaps;
  std::optional<DWORD> cellular;
  DWORD version = 0;
  for (DWORD device = 0; device < devices && !cellular; ++device) {
    if (lineNegotiateAPIVersion(app.handle, device, kVersion, kVersion, &version) != 0) continue;
    if (!lineCaps.Fill([&](LINEDEVCAPS* caps) { return lineGetDevCaps(app.handle, device, version, caps); })) continue;
    const LINEDEVCAPS* caps = lineCaps.get();
    if (lineCaps.Text(caps->dwLineNameOffset, caps->dwLineNameSize, kMaxNumber) == kCellularLineName) {
      cellular = device;
    }
  }
  if (!cellular) return Velora::string();
  CapsBuffer<LINEADDRESSCAPS> addressCaps;
  if (!addressCaps.Fill(
          [&](LINEADDRESSCAPS* caps) { return lineGetAddressCaps(app.handle, *cellular, 0, version, caps); })) {
    return Velora::string();
  }
  const LINEADDRESSCAPS* caps = addressCaps.get();
  const std::u16string number = addressCaps.Text(caps->dwAddressOffset, caps->dwAddressSize, kMaxNumber);
  return Velora::string(number.c_str(), static_cast<int32_t>(number.size()));
}

}  // namespace Velora::Services
