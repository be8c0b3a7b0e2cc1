// A log channel whose lines the test reads back, every level included.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/log/log.h"
#include "platform/ce/annotated_mutex.h"
#include "platform/ce/text.h"

namespace velora::testing {

struct LogLine {
  int32_t level;
  std::u16string channel;
  std::u16string text;
  bool operator==(const LogLine&) const = default;
  // GoogleTest shows a line that differs as its level, channel and text.
  friend void PrintTo(const LogLine& line, std::ostream* os) {
    *os << line.level << " " << ce::Utf16ToUtf8(line.channel) << ": " << ce::Utf16ToUtf8(line.text);
  }
};

class LogCapture : public Velora::Log::ILogSink {
 public:
  LogCapture() { manager_.AddSink(this, Velora::Log::Level::kTrace, Velora::string()); }
  ~LogCapture() override { manager_.RemoveSink(this); }

  Velora::Log::ScopedLogPtr Channel(const char16_t* name) { return manager_.GetScopedLog(name); }

  void Write(boost::posix_time::ptime, int32_t level, Velora::string channel, Velora::string text) override {
    ce::MutexLock lock(mutex_);
    lines_.push_back({level, Text(channel), Text(text)});
  }

  std::vector<LogLine> Lines() {
    ce::MutexLock lock(mutex_);
    return lines_;
  }
  void Clear() {
    ce::MutexLock lock(mutex_);
    lines_.clear();
  }

 private:
  static std::u16string Text(const Velora::string& s) { return std::u16string(s.c_str(), s.length()); }

  Velora::Log::LogManager manager_;
  ce::Mutex mutex_;  // the lines, which any thread may log
  std::vector<LogLine> lines_ GUARDED_BY(mutex_);
};

}  // namespace velora::testing
