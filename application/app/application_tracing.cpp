// Where the log goes while tracing is on: the debug output, a trace file and
// a trace socket, and the engine's own trace texts on the channel "nuvex".
#include "application/app/application.h"
#include "foundation/log/log_file_sink.h"
#include "foundation/log/log_stream.h"
#include "platform/nuvex/debug.h"

namespace Velora {
namespace {

using Log::Level::kError;
using Log::Level::kTrace;

}  // namespace

// Asking for the current state returns at once, so this method never adds a sink twice or removes
// one that was not added.
void Application::EnableTracing(bool on) {
  if (on == m_tracing) return;
  const Velora::string everyChannel;
  if (on) {
    m_logManager.AddSink(&m_logManager.GetDebugOutputSink(), kTrace, everyChannel);
    if (m_traceFileSink) m_logManager.AddSink(m_traceFileSink.get(), kTrace, everyChannel);
    if (m_traceSocketSink) m_logManager.AddSink(m_traceSocketSink.get(), kTrace, everyChannel);
    // Each engine trace text is copied into a Velora string and dispatched at trace level on the
    // channel "nuvex"; the connection is kept for the disconnect below.
    m_engineTraceConnection = nuvex::Debug::OnTrace.Connect([this](std::u16string_view text) {
      m_logManager.Dispatch(Velora::string(text.data(), static_cast<int32_t>(text.size())), kTrace, u"nuvex");
    });
  } else {
    m_logManager.RemoveSink(&m_logManager.GetDebugOutputSink());
    if (m_traceFileSink) m_logManager.RemoveSink(m_traceFileSink.get());
    if (m_traceSocketSink) m_logManager.RemoveSink(m_traceSocketSink.get());
    nuvex::Debug::OnTrace.Disconnect(m_engineTraceConnection);
    // Reset to 0 so the member holds no connection while tracing is off.
    m_engineTraceConnection = 0;
  }
  m_tracing = on;
}

// The old sink leaves the manager before the slot's reset destroys it, so the manager keeps no
// pointer to it; the new sink joins only while tracing is on, and otherwise EnableTracing(true)
// adds it later.
void Application::ReplaceTraceSink(std::unique_ptr<Log::ILogSink>& slot, std::unique_ptr<Log::ILogSink> sink) {
  if (slot) m_logManager.RemoveSink(slot.get());
  slot = std::move(sink);
  if (m_tracing) m_logManager.AddSink(slot.get(), kTrace, Velora::string());
}

void Application::SetTraceFile(const Velora::string& path) {
  Velora::string cePath = path;
  // A path not starting with a backslash, the empty one included, is taken under m_rootPath:
  // "trace.txt" with root "\Root" becomes "\Root\trace.txt".
  if (path.length() == 0 || path.c_str()[0] != u'\\') {
    cePath = m_rootPath;
    cePath += u"\\";
    cePath += path;
  }
  auto sink = std::make_unique<Log::FileSink>(cePath);
  // Read before the move, since sink is empty afterwards; a sink that failed to open is still
  // installed and only the error is logged.
  const Log::FileSink::Opening opening = sink->GetOpening();
  ReplaceTraceSink(m_traceFileSink, std::move(sink));
  if (opening == Log::FileSink::Opening::kOpen || !m_log->IsEnabled(kError)) return;
  *m_log->CreateStream(kError) << u"The trace file " << cePath
                               << (opening == Log::FileSink::Opening::kNotRegularFile ? u" is not a regular file"
                                                                                      : u" cannot be opened")
                               << u": nothing is traced to it";
}

void Application::SetTraceSocket(const Velora::string& address, uint16_t port) {
  ReplaceTraceSink(m_traceSocketSink, std::make_unique<Log::TraceSink>(address, port));
}

}  // namespace Velora
