/*
 * begin marks the transaction open only after "begin;" succeeds, and commit clears the mark only
 * after "commit;" succeeds, so the destructor rolls back exactly what is still open.
 */
#include "foundation/sqlite3x/transaction.h"

namespace sqlite3x {

transaction::~transaction() {
  if (!in_transaction_) return;
  try {
    con_.execute_non_query(u"rollback;");
  } catch (...) {
  }
}

void transaction::begin() {
  con_.execute_non_query(u"begin;");
  in_transaction_ = true;
}

void transaction::commit() {
  con_.execute_non_query(u"commit;");
  in_transaction_ = false;
}

}  // namespace sqlite3x
