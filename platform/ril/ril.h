// The radio interface: a program opens it to send the radio device-specific
// commands and to hear its notifications. Each open handle calls its
// program's callbacks on a thread of its own. Cell broadcasts reach every
// open handle of every process on the device root: the device side writes
// the text as "Broadcast" under HKEY_LOCAL_MACHINE
// "Software\Velora\Device\RadioInterface", which each handle watches.
// Tests make calls fail with HRESULTs stored there: "Absent" (no radio to
// open), "InitializeError" (the open) and "CommandError" (a device-specific
// command). The command {1337, 1} turns the data services off: it sets
// "DataServicesDisabled" 1 under HKLM "System\State\Phone". Opening and
// closing a handle are lines "radio open" and "radio close" of the launch
// journal.
#pragma once

#include <string_view>

#include "platform/ce/errors.h"
#include "platform/ce/types.h"

inline constexpr char16_t kRadioInterfaceKey[] = u"Software\\Velora\\Device\\RadioInterface";

struct RilHandle;
using HRIL = RilHandle*;

// The class of a notification is its code's upper 16 bits.
constexpr DWORD RIL_NCLASS_DEVSPECIFIC = 0x80000000;
constexpr DWORD RIL_NCLASS_ALL = 0x80FF0000;
// A cell broadcast: its data is the UTF-16 text with a terminator.
constexpr DWORD RIL_NOTIFY_BROADCAST = 0x80000004;

constexpr DWORD RIL_RESULT_OK = 1;
constexpr DWORD RIL_RESULT_ERROR = 2;

// The result of a command: RIL_RESULT_OK or RIL_RESULT_ERROR and its id (as
// RIL_DevSpecific answered).
using RILRESULTCALLBACK = void (*)(DWORD code, HRESULT commandId, const void* data, DWORD size, DWORD param);
using RILNOTIFYCALLBACK = void (*)(DWORD code, const void* data, DWORD size, DWORD param);

// Index 1 is the phone's one radio. Notifications of the given classes reach
// `notify` with `param`.
HRESULT RIL_Initialize(DWORD index, RILRESULTCALLBACK result, RILNOTIFYCALLBACK notify, DWORD notificationClasses,
                       DWORD param, HRIL* handle);
// Answers a positive command id, or the failure; the command's own result
// then reaches the result callback.
HRESULT RIL_DevSpecific(HRIL handle, const BYTE* params, DWORD size);
// Answers a positive command id, or the failure; the subscriber identity the
// SIM holds (platform/phone) then reaches the result callback as its bytes,
// without a terminator. A result code other than RIL_RESULT_OK carries no data.
HRESULT RIL_GetUserIdentity(HRIL handle);
// No callback of the handle runs once this returns, unless it is called from
// one of them: that one finishes and nothing follows.
HRESULT RIL_Deinitialize(HRIL handle);

// The device side: a cell broadcast to every open handle.
HRESULT RIL_SendBroadcast(std::u16string_view text);
