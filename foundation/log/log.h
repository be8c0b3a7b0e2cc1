// Named log channels. A caller asks a channel whether a level is enabled
// before it builds a line; the line is built in a stream of its own, without
// any lock, and handed to every accepting sink when the stream is released.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "foundation/log/log_level.h"
#include "foundation/log/log_sink.h"
#include "foundation/strings/bstring.h"

namespace Velora::Log {

class LogManager;
class LogStream;
class IScopedLog;

using ScopedLogPtr = boost::intrusive_ptr<IScopedLog>;
using LogStreamPtr = boost::intrusive_ptr<LogStream>;

void intrusive_ptr_add_ref(IScopedLog* log);
void intrusive_ptr_release(IScopedLog* log);
void intrusive_ptr_add_ref(LogStream* stream);
void intrusive_ptr_release(LogStream* stream);

// A channel: the manager's sinks seen under one name.
class IScopedLog {
 public:
  IScopedLog(LogManager& manager, Velora::string name) : manager_(manager), name_(std::move(name)) {}
  virtual ~IScopedLog() = default;
  IScopedLog(const IScopedLog&) = delete;
  IScopedLog& operator=(const IScopedLog&) = delete;

  virtual void AddSink(ILogSink* sink, int32_t level, const Velora::string& filter);
  virtual void AddSink(ILogSink* sink, const Velora::string& filter);
  virtual void AddSink(ILogSink* sink, int32_t level);
  virtual void AddSink(ILogSink* sink);
  virtual void RemoveSink(ILogSink* sink);
  // Safe from any thread.
  virtual bool IsEnabled(int32_t level);
  virtual ScopedLogPtr GetScopedLog(const Velora::string& name);
  virtual LogStreamPtr CreateStream(int32_t level);

  const Velora::string& GetName() const { return name_; }

 private:
  friend void intrusive_ptr_add_ref(IScopedLog* log);
  friend void intrusive_ptr_release(IScopedLog* log);

  std::atomic<int32_t> references_{0};
  LogManager& manager_;
  Velora::string name_;
};

class LogManager {
 public:
  LogManager();
  ~LogManager();
  LogManager(const LogManager&) = delete;
  LogManager& operator=(const LogManager&) = delete;

  ScopedLogPtr GetScopedLog(const Velora::string& name);
  void AddSink(ILogSink* sink, int32_t level, const Velora::string& filter);
  void RemoveSink(ILogSink* sink);
  bool IsEnabled(int32_t level, const Velora::string& channel) const;
  // Writes a finished line to every accepting sink (the engine's trace text
  // comes here directly).
  void Dispatch(const Velora::string& text, int32_t level, const Velora::string& channel);

  DebugOutputSink& GetDebugOutputSink() { return debugOutputSink_; }

 private:
  struct Entry {
    ILogSink* sink;
    int32_t level;
    Velora::string filter;
    bool Accepts(int32_t lineLevel, const Velora::string& channel) const;
  };
  using EntryList = std::vector<Entry>;

  // Readers take a snapshot without the lock; writers replace it under the
  // lock, which every dispatch holds, so a removed sink is never written again.
  std::atomic<std::shared_ptr<const EntryList>> entries_;
  // Serialises the replacements of entries_ and the dispatches to the sinks.
  // A plain std::mutex: the one field it covers is read without it.
  std::mutex mutex_;
  DebugOutputSink debugOutputSink_;
};

}  // namespace Velora::Log
