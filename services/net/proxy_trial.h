// Learning whether requests work better with or without the platform's
// proxy: after a request could not connect, the opposite of the stored
// choice is tried once; when that request completes, the choice that worked
// is stored ("HTTP.IgnoreProxy") and the answer is kept for the manager's
// life. Runs on the requester's thread only.
#pragma once

namespace Velora::Services {

class ProxyTrial {
 public:
  // What connections created now carry.
  bool Running() const { return running_; }
  bool IgnoreProxy() const { return ignoreProxy_; }

  // After a request could not connect: 1 to submit it again, 0 to give up.
  // `hasProxy` tells whether the failed connection had a platform proxy.
  int TryAlternatePath(bool hasProxy);
  // A request ended; `fromTrial` when its connection was made during the
  // trial, `completed` 1 when the request completed.
  void ReportResult(bool fromTrial, int completed);

 private:
  bool running_ = false;
  bool resultKnown_ = false;
  bool ignoreProxy_ = false;
  bool lastResult_ = false;
};

}  // namespace Velora::Services
