/*
 * Keeps a locked table from platform timer ids to timer objects, so that the static tick and
 * elapsed callbacks can find their timer or learn it has gone. Start asks the platform for a
 * thread timer and records it in the table. Each tick cancels the queued elapsed call and posts a
 * fresh one under a new owner id. Stop kills the timer, unmaps it and cancels that call.
 */
#include "foundation/dispatch/timer.h"

#include <algorithm>
#include <map>

#include "foundation/base/text_exception.h"
#include "foundation/dispatch/dispatcher.h"
#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/annotated_mutex.h"
#include "platform/ce/velora_assert.h"

namespace zentrix {
namespace {

// Timer ids of the platform → timers, so that ticks and queued calls find
// their timer, or find that it has gone. The lock guards the table.
ce::Mutex g_timersMutex;
std::map<uintptr_t, timer*>* g_timers GUARDED_BY(g_timersMutex) = nullptr;
// Made on first use, so a lookup or start before CreateTimerMap still finds a table.
std::map<uintptr_t, timer*>& Timers() REQUIRES(g_timersMutex) {
  if (g_timers == nullptr) g_timers = new std::map<uintptr_t, timer*>();
  return *g_timers;
}

timer* Find(uintptr_t id) {
  ce::MutexLock lock(g_timersMutex);
  const auto it = Timers().find(id);
  return it == Timers().end() ? nullptr : it->second;
}

}  // namespace

swig_type_info* timer::s_pvSwigType = nullptr;

void timer::CreateTimerMap() {
  ce::MutexLock lock(g_timersMutex);
  Timers();
}

void timer::DestroyTimerMap() {
  ce::MutexLock lock(g_timersMutex);
  delete g_timers;
  g_timers = nullptr;
}

timer::timer(int32_t interval) : m_interval(interval) { Start(); }

timer::timer(int32_t interval, const LuaFunction& context) : m_interval(interval), m_context(context) { Start(); }

timer::~timer() { Stop(); }

// Example: 98304 is 1.5 s, which gives 1500 ms; -5 is clamped to 0.
UINT timer::PeriodMilliseconds(int32_t interval) {
  const float seconds = static_cast<float>(std::max(interval, 0)) * (1.0f / 65536.0f);
  return static_cast<UINT>(seconds * 1000.0f);
}

void timer::Start() {
  if (m_timerId != 0) return;
  // With no window, the platform picks a fresh id and calls Tick from this thread's message loop.
  const uintptr_t id = SetTimer(nullptr, 0, PeriodMilliseconds(m_interval), Tick);
  if (id == 0) throw Velora::TextException("SetTimer returned an error.");
  m_timerId = id;
  ce::MutexLock lock(g_timersMutex);
  Timers()[id] = this;
}

void timer::Stop() {
  if (m_timerId == 0) return;
  KillTimer(nullptr, m_timerId);
  {
    ce::MutexLock lock(g_timersMutex);
    Timers().erase(m_timerId);
  }
  m_timerId = 0;
  // The pending entry is an owner id of its own, so this cancel drops only this timer's call.
  if (m_pendingEntry != -1) {
    if (Dispatcher* dispatcher = Dispatcher::TryInstance()) dispatcher->Cancel(m_pendingEntry);
    m_pendingEntry = -1;
  }
}

void timer::SetInterval(int32_t interval) {
  m_interval = interval;
  if (m_timerId != 0) {
    // Stop also drops the queued elapsed call, so the old period leaves nothing behind.
    Stop();
    Start();
  }
}

void timer::SetContext(const LuaFunction& context) { m_context = context; }

void timer::Tick(HWND, UINT, uintptr_t id, DWORD) {
  VELORA_ASSERT(OnUiThread());
  timer* self = Find(id);
  Dispatcher* dispatcher = Dispatcher::TryInstance();
  if (self == nullptr || dispatcher == nullptr) return;
  // The elapsed call still waiting is replaced: at most one ever waits.
  if (self->m_pendingEntry != -1) dispatcher->Cancel(self->m_pendingEntry);
  self->m_pendingEntry = dispatcher->NewOwnerId();
  // Captures the id rather than the timer, so a timer destroyed first is simply not found.
  dispatcher->PostHere(self->m_pendingEntry, [id] { Elapsed(id); });
}

void timer::Elapsed(uintptr_t id) {
  VELORA_ASSERT(OnUiThread());
  timer* self = Find(id);
  if (self == nullptr) return;
  // Cleared before firing because this entry has already left the queue, so a Stop from a listener
  // has nothing to cancel.
  self->m_pendingEntry = -1;
  self->Fire(self, self->m_context);
}

}  // namespace zentrix
