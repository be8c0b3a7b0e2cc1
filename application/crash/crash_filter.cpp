#include "application/crash/crash_filter.h"

#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "application/app/application.h"
#include "application/crash/crash_dump.h"
#include "application/shell/shell_state.h"
#include "foundation/base/failure_text.h"
#include "foundation/log/log_stream.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/errors.h"
#include "platform/ce/kernel/uncaught_end.h"
#include "platform/nuvex/resource_cache.h"

namespace Velora {
namespace {

using Log::Level::kError;
// The filter logs and frees memory after a fault, which may find a lock held
// by the faulting code; past this the process ends regardless.
constexpr unsigned kSecondsToEnd = 10;
constexpr size_t kAlternateStackSize = 256 * 1024;
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

alignas(16) char g_alternateStack[kAlternateStackSize];
constinit std::atomic<pid_t> g_filterThread{0};
constinit std::atomic<uint32_t> g_code{0};

void EndWithFirstCode(int) { _exit(static_cast<int>(g_code.load())); }

// Only the first crash is filtered. A crash of the filter itself ends the
// process with the first code; another thread's waits for the end.
void EnterFilter(uint32_t code) {
  const pid_t self = gettid();
  pid_t owner = 0;
  if (!g_filterThread.compare_exchange_strong(owner, self)) {
    if (owner == self) EndWithFirstCode(0);
    for (;;) pause();
  }
  g_code = code;
  struct sigaction watchdog {};
  watchdog.sa_handler = EndWithFirstCode;
  sigemptyset(&watchdog.sa_mask);
  sigaction(SIGALRM, &watchdog, nullptr);
  alarm(kSecondsToEnd);
}

uint32_t CodeOf(int signal) {
  switch (signal) {
    case SIGFPE: return kIntegerDivideByZeroCode;
    case SIGILL: return kIllegalInstructionCode;
    default: return kAccessViolationCode;
  }
}

uint32_t FaultAddress(const siginfo_t* info, const void* context) {
  const auto* machine = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  if (machine != nullptr) return static_cast<uint32_t>(machine->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  if (machine != nullptr) return static_cast<uint32_t>(machine->uc_mcontext.pc);
#endif
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(info->si_addr));
}

void OnFault(int signal, siginfo_t* info, void* context) {
  CrashFilter(CodeOf(signal), ExceptionInfo{{}, FaultAddress(info, context)});
}

void OnTerminate() { CrashFilter(kCppExceptionCode, ExceptionInfo{std::current_exception(), 0}); }

void InstallCrashFilter() {
  PrepareCrashDumps();
  std::set_terminate(OnTerminate);
  stack_t alternate{};
  alternate.ss_sp = g_alternateStack;
  alternate.ss_size = sizeof g_alternateStack;
  sigaltstack(&alternate, nullptr);
  struct sigaction action {};
  action.sa_sigaction = OnFault;
  // Not deferred: a fault inside the filter must reach EnterFilter rather
  // than have the kernel kill the process with the signal.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (const int signal : kFaultSignals) sigaction(signal, &action, nullptr);
}

// Logs the thrown object's text, with the words that say what ran out or
// refused after it; false when no line took it (bad_alloc's has no text).
bool ReportThrown(Log::IScopedLog& log, const std::exception_ptr& thrown, const FailureParts& parts) {
  if (IsBadAllocation(thrown)) OutputDebugStringW(u"BadAlloc\n");
  if (parts.text.empty()) return false;
  if (parts.words.empty()) *log.CreateStream(kError) << parts.text.c_str();
  else *log.CreateStream(kError) << parts.text.c_str() << u": " << parts.words.c_str();
  return true;
}

}  // namespace

int RunGuarded(const std::function<int()>& body) {
  InstallCrashFilter();
  try {
    return body();
  } catch (...) {
    CrashFilter(kCppExceptionCode, ExceptionInfo{std::current_exception(), 0});
  }
}

void CrashFilter(uint32_t code, const ExceptionInfo& info) noexcept {
  EnterFilter(code);
  if (GetShellState().m_crashDumpsArmed != 0) WriteCrashDump(code, info.address);
  nuvex::ResourceCache::Destroy();
  ReportCrash(code, info);
  _exit(static_cast<int>(code));
}

void ReportCrash(uint32_t code, const ExceptionInfo& info) noexcept {
  try {
    // The exception is said even where the log cannot say it (no
    // application yet, or its error level off): a start that ends for want
    // of a thread, or on any error nothing caught, must not end in silence.
    const bool thrown = code == kCppExceptionCode && info.thrown;
    const FailureParts parts = thrown ? TakeApart(info.thrown) : FailureParts();
    bool told = false;
    const Log::ScopedLogPtr log = Application::TryScopedLog(u"veloramain");
    if (log && log->IsEnabled(kError)) {
      if (code == kCppExceptionCode) {
        if (thrown) told = ReportThrown(*log, info.thrown, parts);
      } else if (code != kNoMemoryCode) {
        *log->CreateStream(kError) << u"Win32 exception thrown";
      }
    }
    if (thrown && !told) NKDbgPrintfW(u"The shell ends: %s\n", FailureReason(parts).c_str());
    if (code == kCppExceptionCode && !thrown) NKDbgPrintfW(u"The shell ends: %hs\n", ce::kUncaughtWithoutReason);
  } catch (...) {
    // Logging is the least of the filter's work: the process must still end.
  }
}

}  // namespace Velora
