// A requested data connection, shared by its requester, its connect worker
// and the reports queued for it; the link may stay up only while somebody
// holds it.
#pragma once

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include "foundation/base/optional.h"
#include "foundation/base/ref_counted.h"
#include "foundation/strings/bstring.h"
#include "services/net/connection_status.h"

namespace Velora::Services {

class IConnection : public RefCounted {
 public:
  // The status reports, on the UI thread.
  virtual boost::signals2::connection ConnectStatusChanged(boost::function<void(ConnectionStatus::Value)> slot) = 0;
  virtual bool IsValid() = 0;
  // The proxy server to use ("host:port"), or unset.
  virtual zentrix::optional<Velora::string> GetProxy() = 0;
  // Blocks until the status is Connected or Failed. Never on the UI thread:
  // the status it waits for is delivered there.
  virtual ConnectionStatus::Value Wait() = 0;
};

}  // namespace Velora::Services
