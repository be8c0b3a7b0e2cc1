// A connection manager for tests of the HTTP client on the scripted
// transport: every connection reports Connecting, then Connected, through
// the dispatcher; the alternate path is always offered, and each offer and
// each reported result is counted.
#pragma once

#include <boost/signals2/signal.hpp>

#include "foundation/dispatch/dispatcher.h"
#include "services/net/connection_manager.h"

namespace velora::testing {

class AlwaysConnected : public Velora::Services::IConnection {
 public:
  boost::signals2::connection ConnectStatusChanged(
      boost::function<void(Velora::Services::ConnectionStatus::Value)> slot) override {
    boost::signals2::connection connection = signal_.connect(slot);
    boost::intrusive_ptr<AlwaysConnected> self(this);
    Dispatcher::Post(0, [self] {
      self->signal_(Velora::Services::ConnectionStatus::Connecting);
      self->signal_(Velora::Services::ConnectionStatus::Connected);
    });
    return connection;
  }
  bool IsValid() override { return true; }
  zentrix::optional<Velora::string> GetProxy() override { return {}; }
  Velora::Services::ConnectionStatus::Value Wait() override { return Velora::Services::ConnectionStatus::Connected; }

 private:
  boost::signals2::signal<void(Velora::Services::ConnectionStatus::Value)> signal_;
};

struct ConnectionCounts {
  int alternateOffers = 0;
  std::vector<int> results;
};

class ScriptedConnections : public Velora::Services::IConnectionManager {
 public:
  explicit ScriptedConnections(ConnectionCounts& counts) : counts_(counts) {}

  boost::intrusive_ptr<Velora::Services::IConnection> Connect() override { return new AlwaysConnected(); }
  int TryAlternatePath(boost::intrusive_ptr<Velora::Services::IConnection>) override {
    ++counts_.alternateOffers;
    return 1;
  }
  void ReportResult(boost::intrusive_ptr<Velora::Services::IConnection>, int completed) override {
    counts_.results.push_back(completed);
  }

 private:
  ConnectionCounts& counts_;
};

}  // namespace velora::testing
