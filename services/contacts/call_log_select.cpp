// CallLogDatabase::Select: the phone's call log read position by position.
#include <memory>
#include <utility>

#include "foundation/base/exception.h"
#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/errors.h"
#include "platform/ce/velora_assert.h"
#include "services/common/database/simple_ptr_query_result.h"
#include "services/contacts/call_log_database.h"
#include "services/contacts/call_log_where_condition.h"
#include "services/contacts/poom_database.h"

namespace Velora::database {
namespace {

// Names the function in every exception thrown from this file.
constexpr char16_t kSelect[] = u"Velora::database::CallLogDatabase::Select";

// Turns any failing HRESULT into a Velora::Exception carrying the code, the function's name and
// the caller's line.
void ThrowIfFailed(HRESULT hr, int32_t line) {
  if (FAILED(hr)) throw Velora::Exception(hr, Velora::string(kSelect), line);
}

// Closes the log on every way out; a failing close after a full read is
// the caller's to report, so it closes by hand there.
class OpenCallLog {
 public:
  // A failed open throws from the constructor, so the destructor never runs on a handle that was
  // not opened.
  OpenCallLog() { ThrowIfFailed(PhoneOpenCallLog(&handle_), __LINE__); }
  ~OpenCallLog() {
    if (handle_ != nullptr) PhoneCloseCallLog(handle_);
  }
  OpenCallLog(const OpenCallLog&) = delete;
  OpenCallLog& operator=(const OpenCallLog&) = delete;

  HANDLE get() const { return handle_; }
  // Empties the handle before closing, so the destructor does not close it a second time.
  HRESULT Close() { return PhoneCloseCallLog(std::exchange(handle_, nullptr)); }

 private:
  HANDLE handle_ = nullptr;
};

// Looks up a contact only when the phone recorded a number; a lookup that finds none leaves the
// pointer null.
std::unique_ptr<CallLogContact> MakeEntry(CALLLOGENTRY record) {
  boost::intrusive_ptr<services::contacts::PoomContact> contact;
  if (record.pszNumber) {
    const Velora::string number(record.pszNumber->data(), static_cast<int32_t>(record.pszNumber->size()));
    contact = services::contacts::PoomDatabase::Instance()->FindMatchingContact(number);
  }
  return std::make_unique<CallLogContact>(std::move(record), std::move(contact));
}

}  // namespace

boost::intrusive_ptr<IQueryResult<CallLogContact>> CallLogDatabase::Select(IWhereCondition* where, ISortBy*) {
  VELORA_ASSERT(OnUiThread());
  boost::intrusive_ptr<SimplePtrQueryResult<CallLogContact>> result(new SimplePtrQueryResult<CallLogContact>());
  // Null both when `where` is null and when it is another kind of condition; the check in the loop
  // tells the two apart.
  const auto* condition = dynamic_cast<const CallLogWhereCondition*>(where);
  OpenCallLog log;
  DWORD last = 0;
  // An empty log has no end: an empty result, no error.
  if (FAILED(PhoneSeekCallLog(log.get(), CALLLOGSEEK_END, 0, &last))) return result;
  // The seek to the end reports the last position, so positions run from 0 to last. For example,
  // last 4 gives 5 positions, and with m_LastNumberOfCalls set to 3 only positions 0, 1 and 2 are
  // read.
  uint32_t count = last + 1;
  if (m_LastNumberOfCalls != 0 && count > m_LastNumberOfCalls) count = m_LastNumberOfCalls;
  for (uint32_t position = 0; position < count; ++position) {
    DWORD at = 0;
    // Each position is sought from the beginning before it is read; a failure throws, and the
    // destructor closes the log.
    ThrowIfFailed(PhoneSeekCallLog(log.get(), CALLLOGSEEK_BEGINNING, position, &at), __LINE__);
    CALLLOGENTRY record;
    record.cbSize = kCallLogEntrySize;
    ThrowIfFailed(PhoneGetCallLogEntry(log.get(), &record), __LINE__);
    // Records are filtered after the limit is applied, so a filtered record still uses a position.
    // A limit of 3 that includes one missed call keeps 2 entries under the Incoming filter.
    if (where != nullptr && (condition == nullptr || !condition->Keeps(record.iom))) continue;
    result->Append(MakeEntry(std::move(record)));
  }
  // A failing close throws here, and the entries already read are dropped with the result.
  ThrowIfFailed(log.Close(), __LINE__);
  return result;
}

}  // namespace Velora::database
