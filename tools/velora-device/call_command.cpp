// velora-device call: the phone's dialer writing its call log (a call
// made, taken or missed), and the log as the phone shows it.
#include <optional>
#include <string_view>

#include "platform/ce/kernel/file_mapping.h"
#include "platform/ce/kernel/handles.h"
#include "platform/ce/last_error.h"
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
  // Both leave why they failed as the thread's last error.
  const auto table = phone::CallLogTable::Current();
  if (!table || !table->Add(*entry)) return Fail(err, "cannot write the call log" + StoreErrorReason(GetLastError()));
  return kExitOk;
}

int List(std::ostream& out, std::ostream& err) {
  HANDLE log = nullptr;
  // E_FAIL leaves why as the thread's last error.
  if (const HRESULT hr = PhoneOpenCallLog(&log); FAILED(hr)) {
    return Fail(err,
                "cannot open the call log" + (hr == E_FAIL ? StoreErrorReason(GetLastError()) : StoreResultReason(hr)));
  }
  DWORD last = 0;
  int status = kExitOk;
  // An empty log has no end to seek (E_FAIL); any other failure is the
  // log's own.
  const HRESULT end = PhoneSeekCallLog(log, CALLLOGSEEK_END, 0, &last);
  if (FAILED(end) && end != E_FAIL) status = Fail(err, "cannot read the call log" + StoreResultReason(end));
  if (SUCCEEDED(end)) {
    for (DWORD position = 0; position <= last; ++position) {
      DWORD at = 0;
      CALLLOGENTRY entry;
      entry.cbSize = kCallLogEntrySize;
      if (FAILED(PhoneSeekCallLog(log, CALLLOGSEEK_BEGINNING, position, &at)) ||
          FAILED(PhoneGetCallLogEntry(log, &entry))) {
        status = Fail(err, "cannot read the call log" + StoreErrorReason(GetLastError()));
        break;
      }
      out << position << "\t" << FormatUtc(entry.ftStartTime) << "\t" << FormatUtc(entry.ftEndTime) << "\t"
          << DirectionWord(entry.iom) << "\t" << Text(entry.pszNumber) << "\t" << Text(entry.pszName) << "\n";
    }
  }
  PhoneCloseCallLog(log);
  return status;
}

// The call at the position is the record there in the call log's database;
// a position past the last call is the only one said to hold none. The
// record is read before it goes, so that one that cannot be read is said so
// (a read-only root refuses the deletion before anything is read).
int Delete(const std::string& word, std::ostream& err) {
  const auto position = ParseDecimal(word);
  if (!position) return UsageError(err, "call delete");
  CEGUID volume;
  if (!CeMountDBVolEx(&volume, u"\\pim.vol", OPEN_EXISTING)) {
    return Fail(err, "cannot open the call log" + StoreErrorReason(GetLastError()));
  }
  HANDLE session = CeCreateSession(&volume);
  HANDLE database =
      session == INVALID_HANDLE_VALUE ? INVALID_HANDLE_VALUE : CeOpenDatabaseInSession(session, &volume, u"clog.db", 0);
  std::string failure;
  if (database == INVALID_HANDLE_VALUE) {
    failure = "cannot open the call log" + StoreErrorReason(GetLastError());
  } else if (const CEOID record = CeSeekDatabaseEx(database, CEDB_SEEK_BEGINNING, *position, nullptr); record == 0) {
    const DWORD error = GetLastError();
    failure = error == static_cast<DWORD>(ERROR_NO_MORE_ITEMS) ? "no call at position " + word
                                                               : "cannot read the call log" + StoreErrorReason(error);
  } else if (std::vector<pim::CEPROPVAL> values; CeReadRecordPropsEx(database, {}, &values) == 0 &&
                                                 GetLastError() != static_cast<DWORD>(ERROR_NO_MORE_ITEMS)) {
    failure = "cannot read the call log" + StoreErrorReason(GetLastError());
  } else if (!CeDeleteRecord(database, record)) {
    failure = "cannot delete the call at position " + word + StoreErrorReason(GetLastError());
  }
  if (database != INVALID_HANDLE_VALUE) CloseHandle(database);
  if (session != INVALID_HANDLE_VALUE) CloseHandle(session);
  return failure.empty() ? kExitOk : Fail(err, failure);
}

// As the phone's call history clears itself; the call log is read again
// after, since the clearing tells nothing of what it could not delete.
// The clearing answers nothing, but the call that stopped it leaves why as
// the thread's last error.
int Clear(std::ostream& err) {
  if (!phone::CallLogTable::Current()) return Fail(err, "cannot open the call log" + StoreErrorReason(GetLastError()));
  SetLastError(ERROR_SUCCESS);
  Velora::database::CallLogDatabase().DeleteAll();
  const DWORD stopped = GetLastError();
  const auto table = phone::CallLogTable::Current();
  const auto left = table ? table->Keys() : std::nullopt;
  if (!left) return Fail(err, "cannot read the call log" + StoreErrorReason(GetLastError()));
  return left->empty() ? kExitOk : Fail(err, "cannot clear the call log" + StoreErrorReason(stopped));
}

int RunCall(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty() && args[0] == "add") return Add(args, err);
  if (args.size() == 1 && args[0] == "list") return List(out, err);
  if (args.size() == 2 && args[0] == "delete") return Delete(args[1], err);
  if (args.size() == 1 && args[0] == "clear") return Clear(err);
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
