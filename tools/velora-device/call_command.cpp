// velora-device call: the phone's dialer writing its call log (a call
// made, taken or missed), and the log as the phone shows it.
#include <optional>
#include <string_view>

#include "platform/ce/kernel/file_mapping.h"
#include "platform/ce/kernel/handles.h"
#include "platform/ce/text.h"
#include "platform/ce/time/clock.h"
#include "platform/cedb/cedb.h"
#include "platform/phone/call_log.h"
#include "platform/phone/call_log_table.h"
#include "services/contacts/call_log_database.h"
#include "tools/velora-device/call_words.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"
#include "tools/velora-device/local_time_text.h"

namespace velora::device {
namespace {

// As a call's time is given: "2024-05-01T12:30:00Z".
std::string FormatUtc(FILETIME utc) {
  SYSTEMTIME time{};
  if (!FileTimeToSystemTime(&utc, &time)) return "?";
  std::string text = FormatTime(time);
  text[10] = 'T';
  return text + "Z";
}

std::string Text(const std::optional<std::u16string>& text) { return text ? ce::Utf16ToUtf8(*text) : ""; }

int Add(const std::vector<std::string>& args, std::ostream& err) {
  std::string error;
  const auto entry = ParseCallWords({args.begin() + 1, args.end()}, &error);
  if (!entry) {
    err << "velora-device: " << error << "\n" << UsageText();
    return kExitUsage;
  }
  const auto table = phone::CallLogTable::Current();
  if (!table || !table->Add(*entry)) return Fail(err, "cannot write the call log");
  return kExitOk;
}

int List(std::ostream& out, std::ostream& err) {
  HANDLE log = nullptr;
  if (FAILED(PhoneOpenCallLog(&log))) return Fail(err, "cannot open the call log");
  DWORD last = 0;
  int status = kExitOk;
  if (SUCCEEDED(PhoneSeekCallLog(log, CALLLOGSEEK_END, 0, &last))) {
    for (DWORD position = 0; position <= last; ++position) {
      DWORD at = 0;
      CALLLOGENTRY entry;
      entry.cbSize = kCallLogEntrySize;
      if (FAILED(PhoneSeekCallLog(log, CALLLOGSEEK_BEGINNING, position, &at)) ||
          FAILED(PhoneGetCallLogEntry(log, &entry))) {
        status = Fail(err, "cannot read the call log");
        break;
      }
      out << position << "\t" << FormatUtc(entry.ftStartTime) << "\t" << FormatUtc(entry.ftEndTime) << "\t"
          << DirectionWord(entry.iom) << "\t" << Text(entry.pszNumber) << "\t" << Text(entry.pszName) << "\n";
    }
  }
  PhoneCloseCallLog(log);
  return status;
}

// The call at the position is the record there in the call log's database.
int Delete(const std::string& word, std::ostream& err) {
  const auto position = ParseDecimal(word);
  if (!position) return UsageError(err, "call delete");
  CEGUID volume;
  if (!CeMountDBVolEx(&volume, u"\\pim.vol", OPEN_EXISTING)) return Fail(err, "cannot open the call log");
  HANDLE session = CeCreateSession(&volume);
  HANDLE database =
      session == INVALID_HANDLE_VALUE ? INVALID_HANDLE_VALUE : CeOpenDatabaseInSession(session, &volume, u"clog.db", 0);
  const CEOID record =
      database == INVALID_HANDLE_VALUE ? 0 : CeSeekDatabaseEx(database, CEDB_SEEK_BEGINNING, *position, nullptr);
  const bool deleted = record != 0 && CeDeleteRecord(database, record);
  if (database != INVALID_HANDLE_VALUE) CloseHandle(database);
  if (session != INVALID_HANDLE_VALUE) CloseHandle(session);
  return deleted ? kExitOk : Fail(err, "no call at position " + word);
}

int RunCall(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty() && args[0] == "add") return Add(args, err);
  if (args.size() == 1 && args[0] == "list") return List(out, err);
  if (args.size() == 2 && args[0] == "delete") return Delete(args[1], err);
  if (args.size() == 1 && args[0] == "clear") {
    Velora::database::CallLogDatabase().DeleteAll();
    return kExitOk;
  }
  return UsageError(err, "call");
}

}  // namespace

const Command kCallCommand{
    "call",
    "call add --direction missed|incoming|outgoing [--start T] [--end T] [--flags N]\tthe phone's dialer logs a call\n"
    "\twith [--number TEXT] [--name TEXT] [--name-type TEXT] [--note TEXT]\n"
    "\t(T: YYYY-MM-DDTHH:MM[:SS]Z, UTC; the start now, the end the start unless given)\n"
    "call list\tPOSITION, START, END, missed|incoming|outgoing, NUMBER and NAME\n"
    "\tof every call, tab-separated, newest first\n"
    "call delete POSITION\tdelete the call at POSITION (0: the newest)\n"
    "call clear\tdelete every call\n",
    RunCall};

}  // namespace velora::device
