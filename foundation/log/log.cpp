/*
 * Channels forward sink changes, level checks and new streams to their manager under their own
 * name. The manager keeps its sink entries as an immutable list. AddSink and RemoveSink copy that
 * list, edit the copy and store it under the mutex, so IsEnabled reads a snapshot without locking.
 * Dispatch takes the time before the lock, then writes to each accepting entry.
 */
#include "foundation/log/log.h"

#include <algorithm>

#include "foundation/log/log_stream.h"
#include "platform/ce/case_mapping.h"
#include "platform/ce/time/clock.h"

namespace Velora::Log {
namespace {

boost::posix_time::ptime Now() {
  // The platform's system time (UTC), so that a fake clock reaches the sinks.
  const FILETIME now = ce::SystemTimeNow();
  // The tick count is taken as 100-nanosecond units from the epoch built here, so dividing by 10
  // gives microseconds: 25 ticks become 2, and the remainder is dropped.
  return boost::posix_time::ptime(boost::gregorian::date(1601, 1, 1)) +
         boost::posix_time::microseconds(static_cast<int64_t>(now / 10));
}

}  // namespace

void IScopedLog::AddSink(ILogSink* sink, int32_t level, const Velora::string& filter) {
  manager_.AddSink(sink, level, filter);
}
// Without a level a sink takes every level from kTrace up; without a filter it takes every
// channel.
void IScopedLog::AddSink(ILogSink* sink, const Velora::string& filter) {
  manager_.AddSink(sink, Level::kTrace, filter);
}
void IScopedLog::AddSink(ILogSink* sink, int32_t level) { manager_.AddSink(sink, level, Velora::string()); }
void IScopedLog::AddSink(ILogSink* sink) { manager_.AddSink(sink, Level::kTrace, Velora::string()); }
void IScopedLog::RemoveSink(ILogSink* sink) { manager_.RemoveSink(sink); }
bool IScopedLog::IsEnabled(int32_t level) { return manager_.IsEnabled(level, name_); }
ScopedLogPtr IScopedLog::GetScopedLog(const Velora::string& name) { return manager_.GetScopedLog(name); }
LogStreamPtr IScopedLog::CreateStream(int32_t level) { return LogStreamPtr(new LogStream(manager_, level, name_)); }

void intrusive_ptr_add_ref(IScopedLog* log) { log->references_.fetch_add(1, std::memory_order_relaxed); }

void intrusive_ptr_release(IScopedLog* log) {
  // Only the release that takes the count from 1 to 0 deletes; acq_rel makes the other holders'
  // work visible before the delete.
  if (log->references_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete log;
}

bool LogManager::Entry::Accepts(int32_t lineLevel, const Velora::string& channel) const {
  if (lineLevel < level) return false;
  if (filter.length() == 0) return true;
  // A filter is a channel prefix, compared without regard to case.
  if (filter.length() > channel.length()) return false;
  // With filter "net", channel "Network.Http" passes because its first three units match ignoring
  // case; channel "ne" was already refused as shorter than the filter.
  for (int32_t i = 0; i < filter.length(); ++i) {
    if (ce::ToLowerUnit(filter.At(i)) != ce::ToLowerUnit(channel.At(i))) return false;
  }
  return true;
}

LogManager::LogManager() : entries_(std::make_shared<const EntryList>()) {}

LogManager::~LogManager() = default;

ScopedLogPtr LogManager::GetScopedLog(const Velora::string& name) { return ScopedLogPtr(new IScopedLog(*this, name)); }

void LogManager::AddSink(ILogSink* sink, int32_t level, const Velora::string& filter) {
  if (sink == nullptr) return;
  std::lock_guard lock(mutex_);
  // Readers still holding the old snapshot keep it alive through its shared_ptr.
  auto entries = std::make_shared<EntryList>(*entries_.load());
  entries->push_back(Entry{sink, level, filter});
  entries_.store(std::move(entries));
}

void LogManager::RemoveSink(ILogSink* sink) {
  std::lock_guard lock(mutex_);
  auto entries = std::make_shared<EntryList>(*entries_.load());
  std::erase_if(*entries, [sink](const Entry& e) { return e.sink == sink; });
  entries_.store(std::move(entries));
}

bool LogManager::IsEnabled(int32_t level, const Velora::string& channel) const {
  const auto entries = entries_.load();
  return std::any_of(entries->begin(), entries->end(), [&](const Entry& e) { return e.Accepts(level, channel); });
}

void LogManager::Dispatch(const Velora::string& text, int32_t level, const Velora::string& channel) {
  const auto time = Now();
  std::lock_guard lock(mutex_);
  for (const Entry& entry : *entries_.load()) {
    if (entry.Accepts(level, channel)) entry.sink->Write(time, level, channel, text);
  }
}

}  // namespace Velora::Log
