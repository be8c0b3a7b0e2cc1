// The readers and the unconverter that only the property table itself uses:
// the battery's charge, the other-mail marker and the fade colour.
#pragma once

#include "foundation/strings/bstring.h"
#include "platform/nuvex/color.h"

namespace Velora::Services {

// The upper 16 bits of "Main": the charge in percent.
unsigned int BatteryLifeReader(const unsigned int& stored);

// Whether the text holds "ARCMSG" (case-sensitive) anywhere.
bool ArcMsgReader(const Velora::string& stored);

// Stored 0xAARRGGBB as red, green, blue, alpha. Stored 0 means the system's
// window colour, which the platform gives as 0x00BBGGRR.
nuvex::Color FadeColorReader(const unsigned int& stored);
// The colour as 0xAARRGGBB; the stored value is not looked at.
unsigned int FadeColorUnconverter(const unsigned int& stored, const nuvex::Color& requested);

}  // namespace Velora::Services
