// The requests of an HTTP client in submission order, one request per
// server (host, compared without regard to case, and port) holding its
// place while the others wait their turn. `State` has an id, host, port,
// transport handles and a status whose namespace answers IsFinal, and names
// the status of waiting its turn as kWaitingItsTurn.
#pragma once

#include <algorithm>
#include <list>
#include <memory>

#include "platform/net/http_transport.h"
#include "services/net/http/request_id.h"

namespace Velora::Services::HTTP {

template <class State>
class RequestQueue {
 public:
  using Ptr = std::shared_ptr<State>;

  static bool SameServer(const State& a, const State& b) {
    return a.port == b.port && a.host.caselessEqual(b.host) == 1;
  }

  Ptr Find(RequestID id) const {
    const auto found = std::ranges::find_if(items, [id](const Ptr& each) { return each->id == id; });
    return found == items.end() ? nullptr : *found;
  }
  Ptr Holding(net::HttpHandle handle) const {
    const auto found = std::ranges::find_if(items, [handle](const Ptr& each) { return each->handles.Holds(handle); });
    return found == items.end() ? nullptr : *found;
  }
  // How many requests of the state's server hold a place: neither waiting
  // their turn nor over.
  size_t PlacesTaken(const State& state) const {
    return static_cast<size_t>(std::ranges::count_if(items, [&state](const Ptr& other) {
      return SameServer(*other, state) && other->status != State::kWaitingItsTurn && !IsFinal(other->status);
    }));
  }
  // The first request of the ended one's server that waits its turn.
  Ptr NextAfter(const State& ended) const {
    return NextAfter(ended, [](State&) {});
  }
  // The same, showing `visit` each request looked at on the way, the found
  // one included.
  template <class Visit>
  Ptr NextAfter(const State& ended, Visit&& visit) const {
    const auto found = std::ranges::find_if(items, [&ended, &visit](const Ptr& other) {
      visit(*other);
      return other->status == State::kWaitingItsTurn && SameServer(*other, ended);
    });
    return found == items.end() ? nullptr : *found;
  }

  std::list<Ptr> items;
};

}  // namespace Velora::Services::HTTP
