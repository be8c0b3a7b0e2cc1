/*
 * Reads ticker library A through three exported functions, looked up in a loader kept for the life
 * of the process. Init resolves the functions and marks the reader initialised. Each Fetch fills a
 * fixed record, decodes its UTF-8 areas into the shared RSSInfo, and uses the library's scroll
 * speed to set the delay before the next tick. Launch hands the launch area of the last fetched
 * record back to the library.
 */
#include "operators/ticker/rss_reader_api.h"

#include <span>

#include "operators/names.h"
#include "operators/ticker/entry_text.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/kernel/companion_library.h"

namespace Zeq::Services::RSSReader {
namespace {

struct TickerLibraryA {
  ce::CompanionLibrary library{Velora::Operators::Names::kTickerLibraryA};
  ce::CompanionExport<TickerEntryFunction> entry{library, "ticker_entry"};
  ce::CompanionExport<TickerSpeedFunction> speed{library, "ticker_speed"};
  ce::CompanionExport<TickerLaunchFunction> launch{library, "ticker_launch"};
};

// Built on the first call and shared by every reader of library A.
TickerLibraryA& Library() {
  // Never destroyed: the library stays loaded until the process ends.
  static TickerLibraryA* const library = new TickerLibraryA;
  return *library;
}

constexpr int32_t kFirstPeriod = 2;
// Seconds between items beyond the time one takes to scroll.
constexpr int32_t kPause = 2;

}  // namespace

RSSReader_API::RSSReader_API() : PollingReader(kFirstPeriod) {}

RSSReader_API::~RSSReader_API() = default;

bool RSSReader_API::Init(RSSInfo* info) {
  // The exports are looked up again on each call. If any one is missing, Init answers false before
  // Initialised runs, so Start and Launch stay inert.
  m_entry = Library().entry.Get();
  m_speed = Library().speed.Get();
  m_launch = Library().launch.Get();
  if (m_entry == nullptr || m_speed == nullptr || m_launch == nullptr) return false;
  Initialised(info);
  return true;
}

void RSSReader_API::Start() {
  if (IsInitialised()) StartPolling(true);
}

void RSSReader_API::Stop() { StopPolling(); }

void RSSReader_API::Launch() {
  if (!IsInitialised()) return;
  // The launch area is 255 bytes starting at offset 1796, so it ends at byte 2050 of the 2052-byte
  // record. Before any successful fetch it is all zero.
  const std::span<const uint8_t> launchArea(m_record.data() + EntryRecordA::kLaunch, EntryRecordA::kAreaSize);
  NKDbgPrintfW(u"[RSSReader] - launch application(%s)\r\n", Utf8Area(launchArea).c_str());
  m_launch(launchArea.data());
}

void RSSReader_API::Fetch() {
  // Clearing first keeps an earlier item's bytes out of areas the library leaves short. On a zero
  // answer the record stays cleared, m_info is untouched and no event fires.
  m_record.fill(0);
  if (m_entry(m_record.data()) == 0) return;
  const std::span<const uint8_t> record(m_record);
  const std::u16string title = Utf8Area(record.subspan(EntryRecordA::kTitle, EntryRecordA::kAreaSize));
  const std::u16string text = Utf8Area(record.subspan(EntryRecordA::kText, EntryRecordA::kTextSize));
  const std::u16string image = Utf8Area(record.subspan(EntryRecordA::kImage, EntryRecordA::kAreaSize));
  const int32_t red = Int32At(record.subspan(EntryRecordA::kRed, 4));
  OutputDebugStringW(u"[RSSReader] - get data\r\n");
  NKDbgPrintfW(u"\t\tTitle : (%s)\r\n", title.c_str());
  NKDbgPrintfW(u"\t\tSum   : (%s)\r\n", text.c_str());
  NKDbgPrintfW(u"\t\tIsRed : (%d)\r\n", red);
  m_info->strTitle = title.c_str();
  m_info->strImagePath = image.c_str();
  m_info->strDescription = text.c_str();
  m_info->strOtherInfo = u"";
  m_info->IsRed = red;
  const int32_t answered = m_speed();
  NKDbgPrintfW(u"\t\tSpeed : (%d)\r\n", answered);
  m_info->nScrollSpeed = EffectiveSpeed(answered);
  m_info->iScrollTime = ScrollSeconds(m_info->nScrollSpeed);
  NKDbgPrintfW(u"\t\tScrollTime : (%d)\r\n", m_info->iScrollTime);
  // The next tick waits for the scroll plus the 2-second pause; for example, a scroll time of 8 s
  // gives a period of 10 s.
  SetTickPeriod(m_info->iScrollTime + kPause);
  // Fired only after every field of m_info has been written.
  OnChanged.Fire();
}

}  // namespace Zeq::Services::RSSReader
