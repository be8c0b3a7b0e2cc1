// One request of a weather object waiting for its city's download: who
// asked, whom to tell and the city. The entry's listener sits on the store's
// change event of the city's download state.
#pragma once

#include <functional>

#include "foundation/events/event_handler.h"
#include "services/weather/city.h"

namespace Velora::Services::Weather {

class AccuWeather;

// Called once with (failed, city): failed when no forecast came.
using ForecastCompletion = std::function<void(bool failed, const CitiesDatabase::City& city)>;

struct DownloadListEntry {
  AccuWeather* owner;  // not owned
  ForecastCompletion callback;
  CitiesDatabase::City city;
};

// The weather object's member listener, bound to one entry; equal to
// another exactly when both stand for the same entry.
class DownloadEntryListener final : public zentrix::detail::handler_base<void()> {
 public:
  using Base = zentrix::detail::handler_base<void()>;

  explicit DownloadEntryListener(DownloadListEntry* entry) : entry_(entry) {}

  void Invoke() override;
  Base* Clone() const override { return new DownloadEntryListener(entry_); }
  int Type() const override { return zentrix::detail::kMemberHandler; }
  bool Equals(const Base& other) const override {
    const auto* same = dynamic_cast<const DownloadEntryListener*>(&other);
    return same != nullptr && same->entry_ == entry_;
  }

 private:
  DownloadListEntry* entry_;
};

}  // namespace Velora::Services::Weather
