// Configuration documents (WAP provisioning XML) over the phone's
// synchronisation settings, kept as texts under HKEY_LOCAL_MACHINE
// "Software\Velora\Device\Sync": "Server" (the characteristic "Connection"),
// "PeakFrequency" and "OffPeakFrequency" (the characteristic "Settings"),
// both inside the characteristic "Sync". A parm-query is answered by a parm
// with the stored value (empty when none); a parm stores its value. The
// answer repeats the document's structure, with no white space between
// elements. Tests change the outcome with values on the same key: a failing
// HRESULT "ProcessError" fails the call, "NoDocument" 1 answers no document.
#pragma once

#include "platform/ce/config_xml_codes.h"

inline constexpr char16_t kSyncSettingsKey[] = u"Software\\Velora\\Device\\Sync";

// The answer, when there is one, is the caller's to free with delete[].
HRESULT DMProcessConfigXML(const char16_t* document, DWORD flags, char16_t** answer);
