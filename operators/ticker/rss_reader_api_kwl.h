// RSSReader_API_KWL: the ticker of ticker library B, which an outside ticker
// program feeds. Each tick takes the library's next item.
#pragma once

#include <array>

#include "operators/ticker/polling_reader.h"
#include "operators/ticker/ticker_abi.h"

namespace Zeq::Services::RSSReader {

class RSSReader_API_KWL : public PollingReader {
 public:
  // The timer runs every 3 s.
  RSSReader_API_KWL();
  ~RSSReader_API_KWL() override;

  // Starts the outside program ("hidden"), then answers whether the library
  // offers its two functions.
  bool Init(RSSInfo* info);
  // The first item comes with the first tick.
  void Start();
  void Stop();
  // Opens the last item's details (entry id 0 after a failed fetch).
  void Launch();

 private:
  void Fetch() override;

  TickerNextEntryFunction m_nextEntry = nullptr;
  TickerDetailClickFunction m_detailClick = nullptr;
  std::array<uint8_t, EntryRecordB::kSize> m_record{};
};

}  // namespace Zeq::Services::RSSReader
