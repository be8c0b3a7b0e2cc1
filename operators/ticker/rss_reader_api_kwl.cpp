/*
 * Reads ticker library B, which an outside program feeds; Init starts that program hidden. Each
 * tick's Fetch asks the library for its next item, decodes four UTF-16 areas into the shared
 * RSSInfo and strips markup from the scrolling text. The entry id stays in the record for Launch,
 * which asks the library to show that item's details. The period stays at 3 seconds unless the
 * "Timer" setting changes it.
 */
#include "operators/ticker/rss_reader_api_kwl.h"

#include <span>

#include "operators/names.h"
#include "operators/ticker/entry_text.h"
#include "operators/ticker/ticker_program.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/kernel/companion_library.h"

namespace Zeq::Services::RSSReader {
namespace {

struct TickerLibraryB {
  ce::CompanionLibrary library{Velora::Operators::Names::kTickerLibraryB};
  ce::CompanionExport<TickerNextEntryFunction> nextEntry{library, "GetNextEntry"};
  ce::CompanionExport<TickerDetailClickFunction> detailClick{library, "OnDetailClick"};
};

TickerLibraryB& Library() {
  // Never destroyed: the library stays loaded until the process ends.
  static TickerLibraryB* const library = new TickerLibraryB;
  return *library;
}

constexpr int32_t kPeriod = 3;

}  // namespace

RSSReader_API_KWL::RSSReader_API_KWL() : PollingReader(kPeriod) {}

RSSReader_API_KWL::~RSSReader_API_KWL() = default;

bool RSSReader_API_KWL::Init(RSSInfo* info) {
  // The program is started before the exports are looked up, and it stays started even when Init
  // then answers false.
  StartTickerProgram(Velora::Operators::Names::kTickerFeedProgramKey, u"hidden");
  m_nextEntry = Library().nextEntry.Get();
  m_detailClick = Library().detailClick.Get();
  if (m_nextEntry == nullptr || m_detailClick == nullptr) return false;
  Initialised(info);
  return true;
}

void RSSReader_API_KWL::Start() {
  if (IsInitialised()) StartPolling(false);
}

void RSSReader_API_KWL::Stop() { StopPolling(); }

void RSSReader_API_KWL::Launch() {
  // Reads the 32-bit id at offset 2040. It is zero before any fetch and after a failed one.
  if (IsInitialised()) m_detailClick(Int32At(std::span<const uint8_t>(m_record).subspan(EntryRecordB::kEntryId, 4)));
}

void RSSReader_API_KWL::Fetch() {
  const std::span<uint8_t> record(m_record);
  if (m_nextEntry(m_record.data()) == 0) {
    OutputDebugStringW(u"[RSSReader] - m_fGetNextEntry get data fail\r\n");
    // Only the id is reset. m_info keeps the previous item and OnChanged is not fired.
    PutInt32At(record.subspan(EntryRecordB::kEntryId, 4), 0);
    return;
  }
  // 255 UTF-16 units take 510 bytes, which is the step between the area offsets 0, 510, 1020 and
  // 1530.
  constexpr size_t kAreaBytes = EntryRecordB::kAreaUnits * sizeof(char16_t);
  // The text is logged with its markup, before RemoveMarkup strips it for display.
  const std::u16string text = Utf16Area(record.subspan(EntryRecordB::kText, kAreaBytes));
  NKDbgPrintfW(u"[RSSReader] - m_MsgInfo.Description\t\t: (%s)\r\n", text.c_str());
  m_info->strTitle = Utf16Area(record.subspan(EntryRecordB::kTitle, kAreaBytes)).c_str();
  m_info->strImagePath = Utf16Area(record.subspan(EntryRecordB::kImage, kAreaBytes)).c_str();
  m_info->strDescription = RemoveMarkup(text).c_str();
  m_info->strOtherInfo = Utf16Area(record.subspan(EntryRecordB::kOther, kAreaBytes)).c_str();
  OutputDebugStringW(u"[RSSReader] - get data\r\n");
  NKDbgPrintfW(u"\t\tTitle\t\t: (%s)\r\n", m_info->strTitle.c_str());
  NKDbgPrintfW(u"\t\tSum\t\t\t: (%s)\r\n", m_info->strDescription.c_str());
  NKDbgPrintfW(u"\t\tOtherInfo   : (%s)\r\n", m_info->strOtherInfo.c_str());
  NKDbgPrintfW(u"\t\tImage\t\t: (%s)\r\n", m_info->strImagePath.c_str());
  OnChanged.Fire();
}

}  // namespace Zeq::Services::RSSReader
