// Collects what registry watches report, for tests that wait on another thread
// or process.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <string>
#include <thread>
#include <vector>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/registry/registry_notify.h"
#include "tests/support/test_deadline.h"

namespace velora::testing {

class ChangeCollector {
 public:
  struct Report {
    ce::registry::Change change;
    std::thread::id thread;
  };

  ce::RegistryWatchCallback Callback() {
    return [this](HREGNOTIFY, const ce::registry::Change& change) { Add(change); };
  }

  void Add(const ce::registry::Change& change) {
    ce::MutexLock lock(mutex_);
    reports_.push_back({change, std::this_thread::get_id()});
    changed_.notify_all();
  }

  // Waits until at least `count` reports have come; answers all of them.
  std::vector<Report> WaitFor(size_t count, std::chrono::milliseconds timeout = TestDeadline()) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    ce::MutexLock lock(mutex_);
    while (reports_.size() < count) {
      if (changed_.wait_until(mutex_, deadline) == std::cv_status::timeout) break;
    }
    return reports_;
  }

  // Waits until a report names the value: a sentinel written after changes
  // that must not be reported. Reports come in write order, so whatever those
  // changes caused has come before it. Answers all reports so far.
  std::vector<Report> WaitForValue(const std::u16string& valueName,
                                   std::chrono::milliseconds timeout = TestDeadline()) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const auto named = [&](const Report& report) { return report.change.valueName == valueName; };
    ce::MutexLock lock(mutex_);
    while (std::none_of(reports_.begin(), reports_.end(), named)) {
      if (changed_.wait_until(mutex_, deadline) == std::cv_status::timeout) break;
    }
    return reports_;
  }

 private:
  ce::Mutex mutex_;  // the reports
  std::condition_variable_any changed_;
  std::vector<Report> reports_ GUARDED_BY(mutex_);
};

}  // namespace velora::testing
