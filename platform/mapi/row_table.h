// A table of the interface (a folder's contents, a message's recipients):
// its rows are read when first asked for after the columns or the order
// were set, and handed out from where the last read stopped.
#pragma once

#include <functional>
#include <vector>

#include "platform/mapi/mapi_objects.h"

namespace mapi {

class RowTable final : public IMAPITable {
 public:
  using Loader = std::function<HRESULT(const std::vector<ULONG>& columns, ULONG sortTag, bool descending, SRowSet*)>;

  RowTable(std::vector<ULONG> columns, Loader loader) : columns_(std::move(columns)), loader_(std::move(loader)) {}

  HRESULT SetColumns(std::span<const ULONG> tags) override;
  HRESULT SortTable(ULONG tag, bool descending) override;
  HRESULT GetRowCount(ULONG* count) override;
  HRESULT QueryRows(ULONG count, SRowSet* rows) override;

 private:
  HRESULT Load();

  std::vector<ULONG> columns_;
  Loader loader_;
  ULONG sortTag_ = 0;
  bool descending_ = false;
  bool loaded_ = false;
  SRowSet rows_;
  size_t next_ = 0;
};

// A test's look at how a reader pages through tables: `observer` hears the
// row count each QueryRows call of any table asks for (null: nobody).
void ObserveRowRequests(std::function<void(ULONG count)> observer);

}  // namespace mapi
