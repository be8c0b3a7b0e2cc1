// The shell in the test's process with the contacts and call-log modules
// as the program hands them to every movie, a seeded contact store and call
// log, and the case scripts of lua/ run in the main movie's state.
#pragma once

#include <exception>
#include <string>

#include "platform/phone/call_log.h"
#include "tests/support/application/shell_fixture.h"

namespace velora::testing {

class ContactsModulesTest : public ShellTest {
 protected:
  // Anna Bell (+49 30 111, a favourite, a company), Bo (no first name,
  // +49 30 222) and, newest first, the calls: outgoing to Anna, missed from
  // 555 0100 (no contact's), incoming without a number, missed from Bo.
  void SetUp() override;

  // Runs a script of lua/ as a table of cases; answers the failures.
  std::string RunCases(const std::string& script);
  // The native exception a script's failing call left behind; null when none.
  std::exception_ptr TakePendingException();

  static void AddCall(FILETIME start, IOM direction, const char16_t* number);
};

}  // namespace velora::testing
