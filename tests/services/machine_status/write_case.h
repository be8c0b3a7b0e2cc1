// A machine-status write as a table row: what the phone stored first, the
// write, the exception text it must throw (empty: none) and what the phone
// then holds, as text.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "services/machine_status/machine_status.h"
#include "tests/services/machine_status/stored_values.h"

namespace velora::testing {

struct WriteCase {
  const char* what;
  std::vector<Stored> stored;
  std::function<void(Velora::Services::MachineStatus&)> write;
  std::string thrown;
  std::function<std::string()> observe;
  std::string expected;
  std::function<void()> prepare = [] {};  // more of the phone, set up after `stored`
};

inline void RunWriteCase(const WriteCase& row) {
  ASSERT_NO_FATAL_FAILURE(Store(row.stored));
  ASSERT_NO_FATAL_FAILURE(row.prepare());
  Velora::Services::MachineStatus status;
  std::string thrown;
  try {
    row.write(status);
  } catch (const std::exception& error) {
    thrown = error.what();
  }
  EXPECT_EQ(thrown, row.thrown);
  EXPECT_EQ(row.observe(), row.expected);
}

// Observations joined by spaces.
inline std::string Join(std::initializer_list<std::string> parts) {
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : " ") + part;
  return joined;
}

}  // namespace velora::testing
