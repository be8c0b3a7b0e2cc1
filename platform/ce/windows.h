// Windows and message queues of the phone: window classes, windows owned by
// the thread that made them, a queue per thread, posted messages (first in,
// first out, never dropped), sent messages (handled by the owner thread before
// anything posted), thread and window timers (at most one tick pending a
// timer). Top-level windows can be found and messaged from the other
// processes of the device root; registered message numbers agree across them.
#pragma once

#include "platform/ce/types.h"

using ATOM = uint16_t;
using ULONG_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
struct HMENU__;
using HMENU = HMENU__*;
using TIMERPROC = void (*)(HWND window, UINT message, uintptr_t id, DWORD tickCount);
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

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

// What WM_COPYDATA carries in its lParam; the bytes reach another process
// as a copy, valid while its window procedure runs.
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
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_USER = 0x0400;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

constexpr UINT SMTO_NORMAL = 0x0000;
constexpr UINT SMTO_BLOCK = 0x0001;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

ATOM RegisterClassW(const WNDCLASSW* windowClass);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);

// Sends WM_CREATE before it returns; null when the class is unknown or
// WM_CREATE answers -1.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Sends WM_DESTROY, kills the window's timers and drops what is queued for it.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL GetWindowRect(HWND window, RECT* rect);

// A top-level window of this process, else of another process of the device
// root (whose handle then works here for sending and posting). Class and
// title ignore ASCII case; a null one matches any.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);

// Any thread, any process; a null window posts to the calling thread's own
// queue. Another process gets only the numbers, never what they point to.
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
// bad window. A window of null and a range of 0..0 take everything.
BOOL GetMessageW(MSG* message, HWND window, UINT first, UINT last);
BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT remove);
LRESULT DispatchMessageW(const MSG* message);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A thread timer (no window) gets a new id that is never handed out again; a
// window timer keeps the id given, replacing a timer of the same id.
uintptr_t SetTimer(HWND window, uintptr_t id, UINT elapse, TIMERPROC procedure);
BOOL KillTimer(HWND window, uintptr_t id);
