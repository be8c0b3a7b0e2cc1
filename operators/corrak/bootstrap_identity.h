// The phone's identity as the bootstrap posts it: the handset's MEID and the
// data account's NAI from HKLM "Software\Zeq\PhoneInfo" ("MEID", "NAI_Slot1")
// and the cellular line's number (MSISDN) from the telephony interface. The
// radio interface, loaded by name, is the gate: without a radio that opens,
// every value stays empty. Each value read is written to the debug output
// with all but its last four characters hidden.
#pragma once

#include "foundation/strings/bstring.h"

namespace Velora::Services::CorrakBootstrap {

struct BootstrapIdentity {
  Velora::string meid;
  Velora::string msisdn;
  Velora::string nai;
};

// Blocks while the radio opens and the telephony interface answers.
BootstrapIdentity ReadBootstrapIdentity();

// The text with all but its last four characters replaced by "*".
Velora::string LastFourOnly(const Velora::string& text);

}  // namespace Velora::Services::CorrakBootstrap
