/*
 * Each start is first written to the launch journal as one line by JournalStart, and only after
 * that write succeeds is it handed to StartCompanionProgram. A failed write therefore starts
 * nothing. JournalStart checks the target and sets the last error, so callers only return FALSE.
 */
#include "platform/ce/kernel/process.h"

#include <string>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/files/paths.h"
#include "platform/ce/kernel/companion_programs.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"

namespace {

// "VERB TARGET" or "VERB TARGET ARGUMENTS".
BOOL JournalStart(const char16_t* verb, LPCWSTR target, LPCWSTR arguments) {
  // The empty-name check lives here so every entry point refuses such a name in the same way.
  if (target == nullptr || target[0] == u'\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string event = verb;
  event += u' ';
  event += target;
  // Example: verb "launch", target "x.exe" and an empty command line give "launch x.exe", with no
  // trailing space.
  if (arguments != nullptr && arguments[0] != u'\0') {
    event += u' ';
    event += arguments;
  }
  if (!ce::AppendJournalLine(event)) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

BOOL StartProgramWithArguments(LPCWSTR program, std::span<const std::u16string> arguments, DWORD) {
  // A missing or empty program goes through JournalStart only to get its error; nothing is
  // journaled.
  if (program == nullptr || program[0] == u'\0') return JournalStart(u"exec", program, nullptr);
  std::u16string words = program;
  std::vector<std::string> companionArguments;
  for (const std::u16string& argument : arguments) {
    // Arguments are tab-separated and escaped, so the journal line stays one line with one word
    // per argument.
    words += u'\t';
    words += ce::EscapedOnOneLine(argument);
    // The companion gets each argument's raw text as UTF-8, not the escaped form.
    companionArguments.push_back(ce::Utf16ToUtf8(argument));
  }
  if (!JournalStart(u"exec", words.c_str(), nullptr)) return FALSE;
  ce::StartCompanionProgram(program, companionArguments);
  return TRUE;
}

BOOL CreateProcessW(LPCWSTR program, LPCWSTR commandLine, DWORD) {
  // Only a name beginning with a backslash is a device path checked against the device root; other
  // names pass unchecked.
  if (program != nullptr && program[0] == u'\\' && !ce::MapPath(program)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (!JournalStart(u"launch", program, commandLine)) return FALSE;
  std::vector<std::string> arguments;
  // The whole command line becomes one argument, unsplit.
  if (commandLine != nullptr && commandLine[0] != u'\0') arguments.push_back(ce::Utf16ToUtf8(commandLine));
  ce::StartCompanionProgram(program, arguments);
  return TRUE;
}

BOOL ShellExecuteEx(SHELLEXECUTEINFO* info) {
  if (info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!JournalStart(u"open", info->lpFile, info->lpParameters)) return FALSE;
  // The parameters are journaled but not passed to the companion.
  ce::StartCompanionProgram(info->lpFile);
  return TRUE;
}
