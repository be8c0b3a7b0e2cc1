// Windows and message queues of the phone: window classes, windows owned by
// the thread that made them, a queue per thread, posted messages (first in,
// first out, never dropped), sent messages (handled by the owner thread before
// anything posted), thread and window timers (at most one tick pending a
// timer). Top-level windows can be found and messaged from the other
// processes of the device root; registered message numbers agree across them.
// A window is hidden, shown or minimised, and needs painting until validated;
// one window of the whole device is the foreground (active) window.
#pragma once

#include "platform/ce/types.h"

using ATOM = uint16_t;
using ULONG_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
struct HMENU__;
using HMENU = HMENU__*;
using TIMERPROC = void (*)(HWND window, UINT message, uintptr_t id, DWORD tickCount);
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

constexpr WORD LOWORD(uintptr_t value) { return static_cast<WORD>(value & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) {
  return static_cast<WPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
  return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
// A point in a pen message's lParam, signed: the pen may leave the window
// while it is down.
constexpr int GET_X_LPARAM(LPARAM lParam) { return static_cast<int16_t>(lParam & 0xFFFF); }
constexpr int GET_Y_LPARAM(LPARAM lParam) { return static_cast<int16_t>((lParam >> 16) & 0xFFFF); }

struct POINT {
  LONG x;
  LONG y;
};

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  void* hIcon;
  void* hCursor;
  void* hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};

// Painting here draws nothing: the device context is the display's, and the
// rectangle is the whole window.
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

// What WM_COPYDATA carries in its lParam; the bytes reach another process
// as a copy, valid while its window procedure runs. Sent there, it needs
// this structure: a null lParam fails with ERROR_INVALID_PARAMETER.
struct COPYDATASTRUCT {
  ULONG_PTR dwData;
  DWORD cbData;
  void* lpData;
};

// What WM_CREATE carries in its lParam.
struct CREATESTRUCTW {
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SETTINGCHANGE = 0x001A;
constexpr UINT WM_HELP = 0x0053;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_HOTKEY = 0x0312;
constexpr UINT WM_USER = 0x0400;

// WM_ACTIVATE: the low word of wParam; the high word is 1 when the window
// was minimised.
constexpr WORD WA_INACTIVE = 0;
constexpr WORD WA_ACTIVE = 1;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;
// The phone has no larger window than a shown one: maximising shows it.
constexpr int SW_MAXIMIZE = 12;

constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_POPUP = 0x80000000;

constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;

// Virtual-key codes, the wParam of WM_KEYDOWN and WM_KEYUP. The phone's own
// buttons (VK_T...) are other names for function and Windows keys.
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_LWIN = 0x5B;
constexpr UINT VK_RWIN = 0x5C;
constexpr UINT VK_F3 = 0x72;
constexpr UINT VK_F4 = 0x73;
constexpr UINT VK_F6 = 0x75;
// The input method holds the real key of a WM_KEYDOWN carrying this one.
constexpr UINT VK_PROCESSKEY = 0xE5;
constexpr UINT VK_THOME = VK_LWIN;
constexpr UINT VK_TTALK = VK_F3;
constexpr UINT VK_TEND = VK_F4;
constexpr UINT VK_TVOLUMEUP = VK_F6;

// Mouse messages: the buttons held, in wParam.
constexpr WPARAM MK_LBUTTON = 0x0001;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

constexpr UINT SMTO_NORMAL = 0x0000;
constexpr UINT SMTO_BLOCK = 0x0001;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

ATOM RegisterClassW(const WNDCLASSW* windowClass);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);

// Sends WM_CREATE before it returns; null when the class is unknown,
// WM_CREATE answers -1, or a first top-level window finds no thread (or no
// memory for one) to listen for other programs (ERROR_MAX_THRDS_REACHED,
// ERROR_NOT_ENOUGH_MEMORY as the last error). The window starts hidden (shown with WS_VISIBLE) and
// in need of painting. With WS_CHILD the parent is the new window's parent;
// without it a parent (of any process) is the owner of a top-level window,
// which comes forward with it. A new top-level window is put on top of the
// device's z-order.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Sends WM_DESTROY, kills the window's timers and drops what is queued for
// it; a foreground window leaves the device without one.
BOOL DestroyWindow(HWND window);
// The look-ups of another process's window here and below read the records
// every process of the device keeps of its own windows (run/windows). One
// that cannot read them (this process out of descriptors or memory, say)
// fails with that as the last error (ERROR_TOO_MANY_OPEN_FILES ...) rather
// than taking the window for gone, and so does a send or post to it.
BOOL IsWindow(HWND window);
BOOL GetWindowRect(HWND window, RECT* rect);

// ERROR_SUCCESS while the device's other processes see this process's
// windows as they are; otherwise why they do not (ERROR_DISK_FULL when run/
// has no room for its record, ERROR_ACCESS_DENIED when run/ is open to other
// users ...) or why the process does not listen for their requests
// (ERROR_TOO_MANY_OPEN_FILES while it cannot read its own start ...). What
// failed is tried again once a second until it reaches them, or a change of
// the windows does.
DWORD GetWindowRecordError();

// The matching top-level window nearest the top of the device's z-order, of
// whichever process of the device root (another's handle works here for
// sending and posting). Class and title ignore ASCII case; a null one matches
// any. Null with last error ERROR_SUCCESS when no window matches, null with
// the error when the device's windows could not be read.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);

// Any thread, any process; a null window posts to the calling thread's own
// queue. Another process gets only the numbers, never what they point to, so
// WM_COPYDATA cannot be posted to it (ERROR_MESSAGE_SYNC_ONLY).
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A window of the calling thread: its procedure at once. Otherwise the owner
// thread handles it at its next GetMessage or PeekMessage, and the caller
// waits for the result without limit (also on another process, unless that
// process ends), handling what is sent to its own thread meanwhile.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The same, waiting at most `timeout` ms: FALSE with ERROR_TIMEOUT when no
// answer came in time (the message may still be handled later). The flags are
// accepted and ignored: every wait is bounded by the timeout alone.
LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                            DWORD_PTR* result);
// 0xC000..0xFFFF, the same in every process of the device root for names
// equal but for ASCII case; 0 when run/ cannot hold the table.
UINT RegisterWindowMessageW(LPCWSTR name);
void PostQuitMessage(int exitCode);

// Blocks until a message for the filter arrives; FALSE for WM_QUIT, -1 for a
// bad window. A window of null and a range of 0..0 take everything. When
// nothing else waits (sent, posted, quit, due timer), a shown window of the
// calling thread that needs painting gets WM_PAINT; it comes again until the
// window is validated (BeginPaint, DefWindowProcW).
BOOL GetMessageW(MSG* message, HWND window, UINT first, UINT last);
BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT remove);
LRESULT DispatchMessageW(const MSG* message);
// WM_CLOSE destroys the window; WM_PAINT validates it.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Does nothing and answers FALSE: key messages arrive here with their
// characters already (the device tool posts WM_CHAR itself).
BOOL TranslateMessage(const MSG* message);

// A window of another process is shown there; its answer is FALSE when that
// process cannot be reached. The answer is whether the window was visible
// before: a minimised window is.
// Minimising or hiding the foreground window deactivates it (WM_ACTIVATE with
// WA_INACTIVE, minimised in the high word) and leaves the device without a
// foreground window; showing a window that was not shown makes it need
// painting. Never activates.
BOOL ShowWindow(HWND window, int command);
// Minimised; another process's window answers FALSE.
BOOL IsIconic(HWND window);
// Sends WM_PAINT when the window needs painting and is shown.
BOOL UpdateWindow(HWND window);
// Validates the window; EndPaint gives the device context back.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// Makes the window (of any process) the top of the device's z-order and its
// foreground window: restored if minimised, then given WM_ACTIVATE with
// WA_ACTIVE (lParam 0) after the previous foreground window got WA_INACTIVE. A
// procedure is called at once on its owner thread, else the message is posted
// to that thread. The window that already is the foreground gets nothing.
// With the handle's lowest bit set, its owned windows come above it, and the
// top one of them becomes the foreground window instead. FALSE with the
// reason, and nothing moved, when the device's windows cannot be read.
BOOL SetForegroundWindow(HWND window);

// Places a top-level window in the top-most band (HWND_TOPMOST) or out of it
// (HWND_NOTOPMOST), on top of the band it joins, without activating it. The
// window keeps its place and size: only SWP_NOMOVE | SWP_NOSIZE requests are
// carried out, with or without SWP_NOACTIVATE; any other request fails with
// ERROR_INVALID_PARAMETER.
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOACTIVATE = 0x0010;
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// Null when there is none or its process has ended.
HWND GetForegroundWindow();
// The owner's thread number (non-zero) and process id; 0 for no window. The
// process id of a window of a program in another pid namespace is 0: its
// pid there names another process here, or none.
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);

// The device's active window: the foreground window.
HWND GetActiveWindow();
// A child window's parent, a top-level window's owner; null for none.
HWND GetParent(HWND window);
// Copies the class name as the window was made with it, cut to size - 1 units
// and terminated; answers the units copied, 0 for no window.
int GetClassNameW(HWND window, LPWSTR buffer, int size);
// The module file name of the window's process, as GetModuleFileNameW cuts it.
UINT GetWindowModuleFileNameW(HWND window, LPWSTR buffer, UINT size);
using WNDENUMPROC = BOOL (*)(HWND window, LPARAM lParam);
// Top-level windows of every process, top first; stops when the procedure
// answers FALSE.
BOOL EnumWindows(WNDENUMPROC procedure, LPARAM lParam);
// The children of the window (of any process).
BOOL EnumChildWindows(HWND parent, WNDENUMPROC procedure, LPARAM lParam);

// The pen's capture: pen input goes to this window of the process until it is
// released. SetCapture answers the window that had it.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

// A thread timer (no window) gets a new id that is never handed out again; a
// window timer keeps the id given, replacing a timer of the same id.
uintptr_t SetTimer(HWND window, uintptr_t id, UINT elapse, TIMERPROC procedure);
BOOL KillTimer(HWND window, uintptr_t id);
