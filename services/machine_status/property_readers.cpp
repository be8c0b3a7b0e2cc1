/*
 * Converts the stored battery word and fade colour, and finds the other-mail marker, for the
 * property table.
 */
#include "services/machine_status/property_readers.h"

#include "platform/ce/sys_color.h"

namespace Velora::Services {
namespace {

// Byte 0 is the lowest eight bits.
uint8_t Byte(unsigned int value, int shift) { return static_cast<uint8_t>(value >> shift & 0xFF); }

}  // namespace

unsigned int BatteryLifeReader(const unsigned int& stored) { return stored >> 16; }

bool ArcMsgReader(const Velora::string& stored) { return stored.find(u"ARCMSG") >= 0; }

nuvex::Color FadeColorReader(const unsigned int& stored) {
  if (stored == 0) {
    const unsigned int window = GetSysColor(COLOR_WINDOW);
    return {Byte(window, 0), Byte(window, 8), Byte(window, 16), Byte(window, 24)};
  }
  // Example: stored 0x80112233 gives red 0x11, green 0x22, blue 0x33, alpha 0x80, and
  // FadeColorUnconverter packs that back into 0x80112233.
  return {Byte(stored, 16), Byte(stored, 8), Byte(stored, 0), Byte(stored, 24)};
}

unsigned int FadeColorUnconverter(const unsigned int&, const nuvex::Color& requested) {
  return static_cast<unsigned int>(requested.alpha) << 24 | static_cast<unsigned int>(requested.red) << 16 |
         static_cast<unsigned int>(requested.green) << 8 | requested.blue;
}

}  // namespace Velora::Services
