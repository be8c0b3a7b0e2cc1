// RSSReader_API: the ticker of ticker library A. Each tick asks the library
// for the current item, and the item's scrolling speed sets the next tick.
#pragma once

#include <array>

#include "operators/ticker/polling_reader.h"
#include "operators/ticker/ticker_abi.h"

namespace Zeq::Services::RSSReader {

class RSSReader_API : public PollingReader {
 public:
  // The timer runs every 2 s until the first item sets its period.
  RSSReader_API();
  ~RSSReader_API() override;

  // True when the library offers its three functions.
  bool Init(RSSInfo* info);
  // Fetches at once, then at every tick.
  void Start();
  void Stop();
  // Hands the last item's launch text to the library.
  void Launch();

 private:
  void Fetch() override;

  TickerEntryFunction m_entry = nullptr;
  TickerSpeedFunction m_speed = nullptr;
  TickerLaunchFunction m_launch = nullptr;
  std::array<uint8_t, EntryRecordA::kSize> m_record{};
};

}  // namespace Zeq::Services::RSSReader
