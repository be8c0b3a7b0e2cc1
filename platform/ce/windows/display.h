// The phone's display as programs reach it: device contexts, the display
// driver's private escapes, and the screen's rotation. The rotation is device
// state, kept in the registry (HKLM\Software\Velora\Device\Display, DWORD
// "Orientation", absent meaning DMDO_0), so that the device tool and tests can
// turn the phone; the driver's stage initialisation mode belongs to the
// device root in force and starts off on each.
#pragma once

#include <vector>

#include "platform/ce/types.h"
#include "platform/ce/windows/windows.h"

// The display record as the phone lays it out: 192 bytes, of which this
// stand-in reads the size, the fields and the orientations.
struct DEVMODEW {
  WCHAR dmDeviceName[32];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  DWORD dmDisplayOrientation;
  DWORD dmDisplayQueryOrientation;
  BYTE dmReserved[108];
};

constexpr WORD kDevModeSize = 192;
static_assert(sizeof(DEVMODEW) == kDevModeSize);

// dmFields
constexpr DWORD DM_DISPLAYORIENTATION = 0x00800000;
constexpr DWORD DM_DISPLAYQUERYORIENTATION = 0x01000000;

// dmDisplayOrientation
constexpr DWORD DMDO_0 = 0;
constexpr DWORD DMDO_90 = 1;
constexpr DWORD DMDO_180 = 2;
constexpr DWORD DMDO_270 = 4;

constexpr DWORD CDS_TEST = 0x00000002;
constexpr DWORD CDS_RESET = 0x40000000;

constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
constexpr LONG DISP_CHANGE_FAILED = -1;
constexpr LONG DISP_CHANGE_BADMODE = -2;
constexpr LONG DISP_CHANGE_BADPARAM = -5;

// The display driver's private escapes; each answers 1.
constexpr int kEscapeStageInitModeOn = 100025;
constexpr int kEscapeStageInitModeOff = 100026;

// The device name must be null (the display) and dmSize kDevModeSize, else
// DISP_CHANGE_BADPARAM. With CDS_TEST nothing changes:
// DM_DISPLAYORIENTATION fills dmDisplayOrientation with the current rotation,
// DM_DISPLAYQUERYORIENTATION fills dmDisplayQueryOrientation with the
// rotations besides DMDO_0 that the display takes. Without CDS_TEST,
// DM_DISPLAYORIENTATION turns the display to dmDisplayOrientation (a DMDO
// value, else DISP_CHANGE_BADMODE) at once; CDS_RESET changes nothing more.
// Only the rotation can be set: a mode without DM_DISPLAYORIENTATION is
// DISP_CHANGE_BADMODE.
LONG ChangeDisplaySettingsEx(LPCWSTR deviceName, DEVMODEW* mode, HWND window, DWORD flags, void* param);

// A null window is the screen; a handle that is no window gets null. Every
// context is the display's.
HDC GetDC(HWND window);
// 1 when the context was handed out and is now given back, else 0.
int ReleaseDC(HWND window, HDC dc);
// The driver's answer: 1 for its private escapes, 0 (not implemented) for any
// other; -1 for a context not handed out.
int ExtEscape(HDC dc, int escape, int inSize, const char* in, int outSize, char* out);

namespace ce {

bool DisplayStageInitMode();
// Every escape the driver received on this device root, oldest first.
std::vector<int> DisplayEscapes();

}  // namespace ce
