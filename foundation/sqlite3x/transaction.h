// sqlite3x::transaction: "begin;" and "commit;" on a connection, and
// "rollback;" when the guard goes while still in the transaction, so that an
// exception between them undoes the statements already run.
#pragma once

#include "foundation/sqlite3x/connection.h"

namespace sqlite3x {

class transaction {
 public:
  explicit transaction(connection& con) : con_(con) {}
  // Rolls back a transaction begun and not committed; a failing rollback is
  // swallowed, since a destructor may run while another exception unwinds.
  ~transaction();
  transaction(const transaction&) = delete;
  transaction& operator=(const transaction&) = delete;

  void begin();
  void commit();

 private:
  connection& con_;
  bool in_transaction_ = false;
};

}  // namespace sqlite3x
