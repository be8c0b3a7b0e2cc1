// The flag and result codes of the phone's configuration-document services:
// the shell's (synchronisation settings) and the messaging interface's
// (e-mail accounts) answer with the same codes.
#pragma once

#include "platform/ce/errors.h"
#include "platform/ce/types.h"

constexpr DWORD CFGFLAG_PROCESS = 0x0001;
constexpr HRESULT CONFIG_E_BAD_XML = static_cast<HRESULT>(0x86000005u);
constexpr HRESULT CONFIG_E_UNKNOWN_CHARACTERISTIC = static_cast<HRESULT>(0x86000006u);
constexpr HRESULT CONFIG_E_UNKNOWN_PARM = static_cast<HRESULT>(0x86000007u);
constexpr HRESULT CONFIG_E_BAD_PARM_VALUE = static_cast<HRESULT>(0x86000008u);
