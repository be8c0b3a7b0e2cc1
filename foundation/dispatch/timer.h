// A repeating timer whose ticks fire it, as an event, on the UI thread. It
// runs on the platform's thread timer and routes every tick through the
// dispatcher, with at most one elapsed call waiting at any time. Listeners
// receive the timer and its context value. A timer is started on the UI
// thread: the thread that starts it gets its ticks, and the waiting call is
// kept without a lock.
#pragma once

#include <cstdint>

#include "foundation/events/event.h"
#include "foundation/lua/lua_function.h"
#include "foundation/lua/script_object.h"
#include "platform/ce/windows/windows.h"

namespace zentrix {

class timer : public event<void(timer*, LuaFunction)>, public IGetScriptObject {
 public:
  // The interval is in seconds as a 16.16 number (65,536 is one second); the
  // timer starts at once. Throws "SetTimer returned an error." when the
  // platform gives no timer.
  explicit timer(int32_t interval);
  timer(int32_t interval, const LuaFunction& context);
  ~timer() override;
  timer(const timer&) = delete;
  timer& operator=(const timer&) = delete;

  // Does nothing while running.
  void Start();
  // Also drops an elapsed call still queued.
  void Stop();
  bool IsRunning() const { return m_timerId != 0; }

  int32_t GetInterval() const { return m_interval; }
  // A running timer starts again with the new period; a stopped one stays stopped.
  void SetInterval(int32_t interval);
  LuaFunction GetContext() const { return m_context; }
  void SetContext(const LuaFunction& context);

  // The platform's period: a negative interval counts as 0.
  static UINT PeriodMilliseconds(int32_t interval);

  // The map from the platform's timer ids to timers, made before start-up and
  // destroyed at exit by the program; a tick that finds none is dropped.
  static void CreateTimerMap();
  static void DestroyTimerMap();

  // Filled by the binding module of the core script module.
  static swig_type_info* s_pvSwigType;
  SwigScriptObject GetScriptObject() override { return SwigScriptObject{s_pvSwigType, this, false}; }

 private:
  static void Tick(HWND window, UINT message, uintptr_t id, DWORD tickCount);
  static void Elapsed(uintptr_t id);

  uintptr_t m_timerId = 0;
  int32_t m_pendingEntry = -1;
  int32_t m_interval;
  LuaFunction m_context;
};

}  // namespace zentrix
