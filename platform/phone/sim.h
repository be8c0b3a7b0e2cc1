// The SIM interface: enough of it for a program to ask whether the phone's
// SIM is locked. The state lives in the registry of the device root, so that
// tests and the device tool decide what the card answers; nothing here sends
// notifications.
#pragma once

#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/types.h"

struct HSIM__;
using HSIM = HSIM__*;
using SIMCALLBACK = void (*)(DWORD notifyCode, const void* data, DWORD dataSize, DWORD param);

// Lock states. Any state other than these two means the card waits for a code
// (PIN, PUK and the like) before the phone can use it.
constexpr DWORD SIM_LOCKEDSTATE_UNKNOWN = 0;
constexpr DWORD SIM_LOCKEDSTATE_READY = 1;
constexpr DWORD SIM_LOCKEDSTATE_SIM_PIN = 2;

// The two query failures after which asking again is pointless: there is no
// card, or no radio to reach it through.
constexpr HRESULT kSimErrorNoCard = static_cast<HRESULT>(0x88000064u);
constexpr HRESULT kSimErrorNoRadio = static_cast<HRESULT>(0x88000207u);

// Where the device root keeps the card, under HKEY_LOCAL_MACHINE. Each value
// is a REG_DWORD; an absent one means a working phone with a ready card.
//   LockedState      the state a query answers
//   InitializeError  the HRESULT SimInitialize fails with (a success code: none)
//   QueryError       the HRESULT a query fails with (a success code: none)
//   QueryErrorCount  how many of the next queries fail; counts down with each
//                    failure (absent: every query fails)
// A value of another type makes the call that reads it fail with E_FAIL.
// The card's subscriber identity is the REG_SZ "Identity" (any text).
constexpr char16_t kSimStateKey[] = u"Software\\Velora\\Device\\Sim";

// The callback is kept and never called.
HRESULT SimInitialize(DWORD flags, SIMCALLBACK callback, DWORD param, HSIM* sim);
// E_INVALIDARG for a handle not (or no longer) initialised, E_POINTER for a
// null state.
HRESULT SimGetPhoneLockedState(HSIM sim, DWORD* lockedState);
HRESULT SimDeinitialize(HSIM sim);

namespace ce {

// The subscriber identity the card answers, as the radio hands it out: the
// bytes of its text (UTF-8); empty when none is set.
std::string SimSubscriberIdentity();

}  // namespace ce
