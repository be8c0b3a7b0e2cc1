#include "platform/cedb/code_unit_collation.h"

#include <algorithm>

namespace cedb {
namespace {

// SQLite hands the texts of a UTF-16LE database as they are stored; each
// unit is copied out, as the bytes need not be aligned.
int CompareStored(void*, int leftBytes, const void* left, int rightBytes, const void* right) {
  const auto* l = static_cast<const unsigned char*>(left);
  const auto* r = static_cast<const unsigned char*>(right);
  const int units = std::min(leftBytes, rightBytes) / 2;
  for (int i = 0; i < units; ++i) {
    const unsigned lu = l[2 * i] | (unsigned{l[2 * i + 1]} << 8);
    const unsigned ru = r[2 * i] | (unsigned{r[2 * i + 1]} << 8);
    if (lu != ru) return lu < ru ? -1 : 1;
  }
  return (leftBytes / 2 > units) - (rightBytes / 2 > units);
}

}  // namespace

bool RegisterCodeUnitCollation(sqlite3* db) {
  return sqlite3_create_collation_v2(db, kCodeUnitCollation, SQLITE_UTF16LE, nullptr, &CompareStored, nullptr) ==
         SQLITE_OK;
}

}  // namespace cedb
