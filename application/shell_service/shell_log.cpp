/*
 * Keeps the shell service's one log channel in a function-local static and writes lines to it at
 * trace level, optionally with a tick-stamp prefix.
 */
#include "application/shell_service/shell_log.h"

#include "foundation/dispatch/ui_thread.h"
#include "foundation/log/log_stream.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/velora_assert.h"

namespace Velora::Services {
namespace {

using Log::Level::kTrace;

// UI thread only, as every use of the service.
Log::ScopedLogPtr& Channel() {
  VELORA_ASSERT(OnUiThread());
  static Log::ScopedLogPtr channel;
  return channel;
}

Velora::string TextOf(std::u16string_view text) {
  // Narrows the length to int32_t for the string's constructor.
  return Velora::string(text.data(), static_cast<int32_t>(text.size()));
}

}  // namespace

void SetShellLog(Log::ScopedLogPtr log) { Channel() = std::move(log); }

void WriteShellLine(std::u16string_view text) {
  const Log::ScopedLogPtr& channel = Channel();
  // Checked before the stream is made, so nothing is converted or built when the line would be
  // dropped.
  if (!channel || !channel->IsEnabled(kTrace)) return;
  *channel->CreateStream(kTrace) << TextOf(text);
}

void WriteTimedShellLine(std::u16string_view text) {
  const Log::ScopedLogPtr& channel = Channel();
  if (!channel || !channel->IsEnabled(kTrace)) return;
  *channel->CreateStream(kTrace) << u"[Velora][Shell][" << GetTickCount() << u"] " << TextOf(text);
}

}  // namespace Velora::Services
