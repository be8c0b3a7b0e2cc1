// The platform's error a refusal of the SQLite layer carried, for tests that
// check why a database could not be used.
#pragma once

#include <functional>

#include "foundation/sqlite3x/database_error.h"
#include "platform/ce/errors.h"

namespace velora::testing {

// The error of the database_error `action` threw; ERROR_SUCCESS when it
// threw nothing.
inline DWORD DatabaseErrorThrownBy(const std::function<void()>& action) {
  try {
    action();
  } catch (const sqlite3x::database_error& error) {
    return error.error();
  }
  return ERROR_SUCCESS;
}

}  // namespace velora::testing
